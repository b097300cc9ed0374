// The C# binding under Mono: open, save, find, get and set; failures with
// their codes; string members against typed expectations. Prints each
// failed check and exits 1 when there is one.
//
//   mono CorvantTest.exe WORK_FOLDER
using System;
using System.IO;
using System.Text;
using System.Text.RegularExpressions;
using Corvant;

internal static class CorvantTest
{
    private static int checks;
    private static int failures;

    private static void Check(bool ok, string what)
    {
        ++checks;
        if (ok) return;
        ++failures;
        Console.Error.WriteLine("FAILED: " + what);
    }

    private static void Same(byte[] got, byte[] expected, string what)
    {
        Check(got != null && Convert.ToBase64String(got) == Convert.ToBase64String(expected),
              what + ": got " + (got == null ? "null" : BitConverter.ToString(got)) + ", expected " +
              BitConverter.ToString(expected));
    }

    private static byte[] Ascii(string text)
    {
        return Encoding.ASCII.GetBytes(text);
    }

    private static byte[] Utf8(string text)
    {
        return Encoding.UTF8.GetBytes(text);
    }

    // Runs `action` and answers the code of the CorvantException it threw,
    // or -1 when it threw none.
    private static int CodeOf(Action action, string mentioned)
    {
        try
        {
            action();
        }
        catch (CorvantException e)
        {
            Check(mentioned == null || e.Message.Contains(mentioned), "the message \"" + e.Message + "\" names " + mentioned);
            return e.Code;
        }
        return -1;
    }

    private static void Record(string folder)
    {
        Check(Database.LibraryMatches, "the library serves this binding's interface");
        Check(Regex.IsMatch(Database.LibraryVersion, @"^\d+\.\d+\.\d+$"), "version " + Database.LibraryVersion);
        Check(BasicData.ColumnNames.Count == 44, "44 columns");
        Check(BasicData.ColumnNames[0] == "CAWL_49" && BasicData.ColumnNames[43] == "CZf_49", "the columns' order");
        Check(BasicData.IsIntegerColumn("CBilgeKeel_1") && !BasicData.IsIntegerColumn("CLPP_1"), "the column types");

        // A project in a folder named in Chinese: the path goes as UTF-8.
        string path = Path.Combine(folder, "船舶", "ship.db");
        Directory.CreateDirectory(Path.GetDirectoryName(path));
        File.Delete(path);
        int id;
        using (Database.Open(path))
        {
            Check(BasicData.FindAll() == null, "an empty project has no record");
            using (var ship = new BasicData())
            {
                Check(ship.Id == 0 && ship["CLPP_1"] == 0.0, "a new record is zero");
                ship["CLPP_1"] = 185.0;
                ship["CMouldedBreadth_1"] = 1.0 / 3.0;
                ship["CBilgeKeel_1"] = 1;
                ship.Save();
                id = ship.Id;
                Check(id != 0, "the saved record has an id");

                Check(CodeOf(() => ship["CBilgeKeel_1"] = 1.5, "CBilgeKeel_1") == ResultCode.Range,
                      "an integer column refuses 1.5 with Range");
                Check(CodeOf(() => ship["CBilgeKeel_1"] = 4294967296.0, "CBilgeKeel_1") == ResultCode.Range,
                      "an integer column refuses 2^32 with Range");
                Check(ship["CBilgeKeel_1"] == 1, "a refused value leaves the column");
                Check(CodeOf(() => ship["CLPP1"] = 1, "CLPP1") == ResultCode.Error, "an unknown column is Error");
                Check(CodeOf(() => { double unused = ship["CLPP1"]; }, "CLPP1") == ResultCode.Error,
                      "reading an unknown column is Error");
            }
            using (var found = BasicData.FindById(id))
            {
                Check(found != null, "FindById finds the saved record");
                Check(found["CLPP_1"] == 185.0 && found["CMouldedBreadth_1"] == 0.333333333333333 &&
                      found["CBilgeKeel_1"] == 1, "the stored values (reals with 15 digits)");
            }
            Check(BasicData.FindById(id + 1) == null, "FindById of another id is null");
            using (var again = new BasicData())
            {
                again["CDesignSpeed_1"] = 14.5;
                again.Save();
                Check(again.Id == id, "a second save rewrites the one row");
            }
            using (var all = BasicData.FindAll())
            {
                Check(all != null && all["CDesignSpeed_1"] == 14.5 && all["CLPP_1"] == 0, "FindAll finds the rewritten row");
            }
        }
        Check(CodeOf(() => BasicData.FindAll(), null) == ResultCode.Misuse, "Dispose closed the project: Misuse");
        Check(CodeOf(() => new BasicData().Save(), "open") == ResultCode.Misuse, "a save without a project: Misuse");

        string notes = Path.Combine(folder, "notes.db");
        File.WriteAllText(notes, new string('x', 4096));
        Check(CodeOf(() => Database.Open(notes), "notes.db") == ResultCode.NotADatabase, "a file of notes: NotADatabase");
        Check(CodeOf(() => Database.Open(Path.Combine(folder, "missing", "ship.db")), "missing") == ResultCode.CannotOpen,
              "a missing folder: CannotOpen");
    }

    private static void StringMembers()
    {
        Same(Strings.GbkToUtf8(new byte[] { 0xD6, 0xD0, 0xCE, 0xC4 }), Utf8("中文"), "GbkToUtf8");
        Same(Strings.Utf8ToGbk(Utf8("中文😀")), new byte[] { 0xD6, 0xD0, 0xCE, 0xC4, 0x3F, 0x3F }, "Utf8ToGbk");
        Same(Strings.GbkToUtf8(new byte[] { 0xD6 }), Ascii("?"), "a lead byte alone");
        var buffer = new byte[] { 0xD6, 0xD0, 0, 0xAA, 0xAA };
        Check(Strings.GbkToUtf8InPlace(buffer) == 3, "GbkToUtf8InPlace's length");
        Same(buffer, new byte[] { 0xE4, 0xB8, 0xAD, 0, 0xAA }, "GbkToUtf8InPlace's buffer");
        var small = new byte[] { 0xD6, 0xD0, 0 };  // no room for three bytes and a NUL
        Check(CodeOf(() => Strings.GbkToUtf8InPlace(small), null) == ResultCode.Range, "too small a buffer: Range");
        Same(small, new byte[] { 0xD6, 0xD0, 0 }, "too small a buffer stays as it was");

        Same(Strings.IntToString(-2147483648), Ascii("-2147483648"), "IntToString");
        Same(Strings.LongToString(2147483647), Ascii("2147483647"), "LongToString");
        Same(Strings.DoubleToString(1.0 / 3.0), Ascii("0.333333333333333"), "DoubleToString");
        Same(Strings.DoubleToString(1e-5), Ascii("1e-05"), "DoubleToString of 1e-5");
        Check(Strings.StringToInt(Ascii(" -42abc")) == -42, "StringToInt");
        Check(Strings.StringToLong(Ascii("99999999999")) == 2147483647, "StringToLong clamps");
        Check(Strings.StringToDouble(Ascii("0x1.8p3")) == 12.0, "StringToDouble of hexadecimal text");
        Check(Strings.StringToDouble(Ascii("1,5")) == 1.0, "StringToDouble stops at the comma");

        Same(Strings.StringToHex(new byte[] { 0x00, 0xAB, 0x4A }), Ascii("00AB4A"), "StringToHex");
        Same(Strings.HexToStr(Ascii("4a4B")), Ascii("JK"), "HexToStr");
        Same(Strings.HexToStr(Ascii("ABC")), new byte[] { 0xAB, 0x0C }, "HexToStr of an odd length");

        Same(Strings.TrimSpace(Ascii("  a b\t ")), Ascii("a b\t"), "TrimSpace");
        Same(Strings.TrimLeftSpace(Ascii("  a ")), Ascii("a "), "TrimLeftSpace");
        Same(Strings.TrimRightSpace(Ascii("  a ")), Ascii("  a"), "TrimRightSpace");
        Same(Strings.StrToUpper(new byte[] { 0x61, 0xE4, 0x7A }), new byte[] { 0x41, 0xE4, 0x5A }, "StrToUpper");
        Same(Strings.StrToLower(Ascii("ABC")), Ascii("abc"), "StrToLower");
        Same(Strings.StrFirstUpper(Ascii("abc")), Ascii("Abc"), "StrFirstUpper");
        Same(Strings.StrFirstLower(Ascii("ABC")), Ascii("aBC"), "StrFirstLower");
        Check(Strings.FirstCharIndex(Ascii("abcabc"), (byte)'c') == 2, "FirstCharIndex");
        Check(Strings.LastCharIndex(Ascii("abcabc"), (byte)'c') == 5, "LastCharIndex");
        Check(Strings.FirstCharIndex(Ascii("abc"), (byte)'z') == -1, "FirstCharIndex of a missing byte");
        Check(Strings.IsSubStr(Ascii("a\0bc"), Ascii("\0b")), "IsSubStr over a NUL");
        Check(Strings.StringStartWith(Ascii("abc"), Ascii("ab")) && !Strings.StringStartWith(Ascii("abc"), Ascii("b")),
              "StringStartWith");
        Check(Strings.StringEndWith(Ascii("abc"), Ascii("")), "StringEndWith of the empty suffix");

        var words = Strings.SplitString(Ascii("a,b  c,,"), Ascii(", "));
        Check(words.Length == 3, "SplitString's words: " + words.Length);
        if (words.Length == 3)
        {
            Same(words[0], Ascii("a"), "word 1");
            Same(words[2], Ascii("c"), "word 3");
        }
        Check(Strings.SplitString(Ascii("a,b"), null).Length == 1, "SplitString with no delimiters");
        Same(Strings.StringReplace(Ascii("aaa"), Ascii("a"), Ascii("aa")), Ascii("aaaaaa"), "StringReplace");
        Same(Strings.StringReplace(Ascii("abc"), Ascii(""), Ascii("x")), Ascii("abc"), "StringReplace of nothing");

        var guid = Encoding.ASCII.GetString(Strings.CreateGuid());
        Check(Regex.IsMatch(guid, "^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9a-f]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"), "GUID " + guid);
        Check(Regex.IsMatch(Encoding.ASCII.GetString(Strings.CurrTimeStr(1)), @"^\d{14}$"), "CurrTimeStr(1)");
        var before = DateTime.Now;
        var date = Encoding.ASCII.GetString(Strings.DateTo(1));
        var after = DateTime.Now;
        Check(date == before.AddDays(1).ToString("yyyyMMdd") || date == after.AddDays(1).ToString("yyyyMMdd"),
              "DateTo(1) " + date);
        Check(Strings.PathType("/") == 0 && Strings.PathType("/no/such/path") == -2, "PathType");
    }

    private static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: mono CorvantTest.exe WORK_FOLDER");
            return 2;
        }
        Directory.CreateDirectory(args[0]);
        Record(args[0]);
        StringMembers();
        Console.WriteLine(checks + " checks, " + failures + " failed");
        return failures == 0 ? 0 : 1;
    }
}
