// Corvant.cs: a ship's basic data and the platform's string utilities for C#
// hosts, on the library's C interface (corvant/corvant.h) through P/Invoke.
// One file: add it to the host's project; the host finds the library
// corvant_basicdata (corvant_basicdata.dll on Windows, libcorvant_basicdata.so
// elsewhere) as the runtime finds native libraries: beside the program, on
// PATH or LD_LIBRARY_PATH.
//
//   using (Corvant.Database.Open("ship.db"))        // closed at the end of the block
//   {
//       var ship = Corvant.BasicData.FindAll() ?? new Corvant.BasicData();
//       ship["CLPP_1"] = 185.0;
//       ship.Save();
//       using (var same = Corvant.BasicData.FindById(ship.Id)) { ... }  // null when nothing is stored
//   }
//   byte[] utf8 = Corvant.Strings.GbkToUtf8(new byte[] { 0xD6, 0xD0 });
//
// A failure throws CorvantException with the library's result code (Code)
// and its message. Records and library buffers are owned by SafeHandles, so
// they are freed with the library's own functions even when a host forgets
// Dispose. Texts are byte arrays in and out (NULs allowed); names and paths
// are .NET strings, passed as UTF-8.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace Corvant
{
    // The result codes of corvant/corvant.h (framework/ResultCodes.h numbers
    // them): 0 success, SQLite's numbers otherwise.
    public static class ResultCode
    {
        public const int Ok = 0;
        public const int Error = 1;
        public const int Busy = 5;
        public const int Locked = 6;
        public const int NoMemory = 7;
        public const int ReadOnly = 8;
        public const int Full = 13;
        public const int CannotOpen = 14;
        public const int Misuse = 21;
        public const int NotAuthorised = 23;
        public const int Range = 25;
        public const int NotADatabase = 26;
    }

    // A failure that the library reported: Code is one of ResultCode's, the
    // message the library's (naming the file or the server, never a password).
    public class CorvantException : Exception
    {
        public int Code { get; private set; }

        public CorvantException(int code, string message) : base(message)
        {
            Code = code;
        }
    }

    // A text that the library allocated, freed with corvant_free.
    internal sealed class LibraryText : SafeHandle
    {
        public LibraryText() : base(IntPtr.Zero, true) { }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Native.corvant_free(handle);
            return true;
        }

        // The text's bytes (its length told by the call that made it).
        internal byte[] Bytes(UIntPtr length)
        {
            var bytes = new byte[checked((int)length.ToUInt64())];
            Marshal.Copy(handle, bytes, 0, bytes.Length);
            return bytes;
        }
    }

    // A record of the library's, freed with corvant_basic_data_free.
    internal sealed class RecordHandle : SafeHandle
    {
        public RecordHandle() : base(IntPtr.Zero, true) { }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Native.corvant_basic_data_free(handle);
            return true;
        }
    }

    // A list of texts of the library's, freed with corvant_string_list_free.
    internal sealed class StringListHandle : SafeHandle
    {
        public StringListHandle() : base(IntPtr.Zero, true) { }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Native.corvant_string_list_free(handle);
            return true;
        }
    }

    internal static class Native
    {
        private const string Library = "corvant_basicdata";
        private const CallingConvention Cdecl = CallingConvention.Cdecl;

        // The interface's number that this file was written for.
        internal const int AbiVersion = 1;

        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern IntPtr corvant_last_error();
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_last_error_code();
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern void corvant_free(IntPtr memory);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_abi_version();
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern IntPtr corvant_version();

        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_open(byte[] target);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_close();

        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern RecordHandle corvant_basic_data_new();
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern void corvant_basic_data_free(IntPtr record);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_basic_data_id(RecordHandle record);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_basic_data_get(RecordHandle record, byte[] column, out double value);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_basic_data_set(RecordHandle record, byte[] column, double value);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_basic_data_find_all(out RecordHandle found);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_basic_data_find_by_id(int id, out RecordHandle found);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_basic_data_save(RecordHandle record);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_basic_data_column_count();
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern IntPtr corvant_basic_data_column_name(int index);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_basic_data_column_type(int index);

        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern UIntPtr corvant_string_list_count(StringListHandle list);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern IntPtr corvant_string_list_get(StringListHandle list, UIntPtr index,
                                                              out UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern void corvant_string_list_free(IntPtr list);

        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_int_to_string(int value, out UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_long_to_string(int value, out UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_double_to_string(double value, out UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_string_to_int(byte[] text, UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_string_to_long(byte[] text, UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern double corvant_string_to_double(byte[] text, UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_gbk_to_utf8(byte[] text, UIntPtr length, out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_gbk_to_utf8_in_place(byte[] buffer, UIntPtr capacity,
                                                                out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_utf8_to_gbk(byte[] text, UIntPtr length, out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_utf8_to_gbk_in_place(byte[] buffer, UIntPtr capacity,
                                                                out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_string_to_hex(byte[] bytes, UIntPtr length,
                                                                 out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_hex_to_str(byte[] hex, UIntPtr length, out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_trim_left_space(byte[] text, UIntPtr length, out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_trim_right_space(byte[] text, UIntPtr length, out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_trim_space(byte[] text, UIntPtr length, out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_str_to_lower(byte[] text, UIntPtr length,
                                                                out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_str_to_upper(byte[] text, UIntPtr length,
                                                                out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_str_first_lower(byte[] text, UIntPtr length,
                                                                   out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_str_first_upper(byte[] text, UIntPtr length,
                                                                   out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_first_char_index(byte[] text, UIntPtr length, int c);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_last_char_index(byte[] text, UIntPtr length, int c);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_is_sub_str(byte[] text, UIntPtr length, byte[] part, UIntPtr partLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_string_start_with(byte[] text, UIntPtr length, byte[] prefix,
                                                             UIntPtr prefixLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_string_end_with(byte[] text, UIntPtr length, byte[] suffix,
                                                           UIntPtr suffixLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern StringListHandle corvant_split_string(byte[] text, UIntPtr length, byte[] delimiters);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_string_replace(byte[] text, UIntPtr length, UIntPtr capacity,
                                                          byte[] search, UIntPtr searchLength, byte[] replacement,
                                                          UIntPtr replacementLength, out UIntPtr resultLength);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_create_guid(out UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_curr_time_str(int selector, out UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern LibraryText corvant_date_to(int days, out UIntPtr length);
        [DllImport(Library, CallingConvention = Cdecl)]
        internal static extern int corvant_path_type(byte[] path);

        // ---- helpers of the wrappers ----

        // A .NET string as NUL-terminated UTF-8.
        internal static byte[] Utf8z(string text)
        {
            if (text == null) throw new ArgumentNullException("text");
            var bytes = new byte[Encoding.UTF8.GetByteCount(text) + 1];
            Encoding.UTF8.GetBytes(text, 0, text.Length, bytes, 0);
            return bytes;
        }

        // The NUL-terminated UTF-8 text at `text` (the library's), or null.
        internal static string FromUtf8z(IntPtr text)
        {
            if (text == IntPtr.Zero) return null;
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0) ++length;
            var bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }

        // The exception of this thread's last failed call.
        internal static CorvantException LastError()
        {
            return new CorvantException(corvant_last_error_code(), FromUtf8z(corvant_last_error()));
        }

        internal static void Check(int code)
        {
            if (code != ResultCode.Ok) throw new CorvantException(code, FromUtf8z(corvant_last_error()));
        }

        internal static UIntPtr Size(byte[] text)
        {
            return new UIntPtr((ulong)text.Length);
        }

        internal static byte[] Take(LibraryText text, UIntPtr length)
        {
            using (text)
            {
                if (text.IsInvalid) throw LastError();
                return text.Bytes(length);
            }
        }
    }

    // The process's database, as corvant_open opened it. Dispose closes it.
    public sealed class Database : IDisposable
    {
        public string Target { get; private set; }

        private Database(string target)
        {
            Target = target;
        }

        // Opens a "postgresql://" URI or the path of a SQLite file (created
        // empty when missing), closing the database open before. Throws
        // CorvantException (CannotOpen, NotADatabase, NotAuthorised, ...).
        public static Database Open(string target)
        {
            Native.Check(Native.corvant_open(Native.Utf8z(target)));
            return new Database(target);
        }

        // Closes the process's database (nothing happens when none is open).
        public static void Close()
        {
            Native.Check(Native.corvant_close());
        }

        public void Dispose()
        {
            Close();
        }

        // The library's version, "MAJOR.MINOR.PATCH".
        public static string LibraryVersion
        {
            get { return Native.FromUtf8z(Native.corvant_version()); }
        }

        // Whether the loaded library serves this file's interface.
        public static bool LibraryMatches
        {
            get { return Native.corvant_abi_version() == Native.AbiVersion; }
        }
    }

    // A ship's basic data: an id and 44 values, one row of T_BasicData_1,
    // read and written by column name. Integer columns take only integral
    // values of 32 bits (else CorvantException with ResultCode.Range); an
    // unknown name is CorvantException with ResultCode.Error. Used by one
    // thread at a time.
    public sealed class BasicData : IDisposable
    {
        private readonly RecordHandle record;

        private static readonly string[] columnNames = LoadColumnNames();

        // A new record: every value zero, id 0.
        public BasicData()
        {
            record = Native.corvant_basic_data_new();
            if (record.IsInvalid) throw Native.LastError();
        }

        private BasicData(RecordHandle found)
        {
            record = found;
        }

        private static string[] LoadColumnNames()
        {
            var names = new string[Native.corvant_basic_data_column_count()];
            for (int i = 0; i < names.Length; ++i)
                names[i] = Native.FromUtf8z(Native.corvant_basic_data_column_name(i));
            return names;
        }

        // The 44 column names in the record's order.
        public static IReadOnlyList<string> ColumnNames
        {
            get { return columnNames; }
        }

        // Whether the column is one of the six integer ones.
        public static bool IsIntegerColumn(string column)
        {
            int index = Array.IndexOf(columnNames, column);
            if (index < 0) throw new CorvantException(ResultCode.Error, "no column " + column);
            return Native.corvant_basic_data_column_type(index) == 1;
        }

        // The stored id; 0 for a record never saved.
        public int Id
        {
            get { return Native.corvant_basic_data_id(record); }
        }

        public double this[string column]
        {
            get
            {
                double value;
                Native.Check(Native.corvant_basic_data_get(record, Native.Utf8z(column), out value));
                return value;
            }
            set { Native.Check(Native.corvant_basic_data_set(record, Native.Utf8z(column), value)); }
        }

        // Saves under the single-row rule: takes over the stored row's id and
        // rewrites that row.
        public void Save()
        {
            Native.Check(Native.corvant_basic_data_save(record));
        }

        // The first stored record (the lowest id), or null when none is.
        public static BasicData FindAll()
        {
            RecordHandle found;
            Native.Check(Native.corvant_basic_data_find_all(out found));
            return Adopt(found);
        }

        // The record stored under `id`, or null when there is none.
        public static BasicData FindById(int id)
        {
            RecordHandle found;
            Native.Check(Native.corvant_basic_data_find_by_id(id, out found));
            return Adopt(found);
        }

        private static BasicData Adopt(RecordHandle found)
        {
            if (found == null || found.IsInvalid)
            {
                if (found != null) found.Dispose();
                return null;
            }
            return new BasicData(found);
        }

        public void Dispose()
        {
            record.Dispose();
        }
    }

    // The thirty StringHelper members (string_helper/StringHelper.h holds the
    // contracts), named as corvant/corvant.h names them. Texts are bytes in
    // and out; paths are .NET strings.
    public static class Strings
    {
        private static byte[] Text(byte[] text)
        {
            if (text == null) throw new ArgumentNullException("text");
            return text;
        }

        private delegate LibraryText TextCall(byte[] text, UIntPtr length, out UIntPtr resultLength);
        private delegate int BufferCall(byte[] text, UIntPtr length, out UIntPtr resultLength);

        // A member that answers a new text, on `text`.
        private static byte[] Converted(TextCall call, byte[] text)
        {
            UIntPtr length;
            var result = call(Text(text), Native.Size(text), out length);
            return Native.Take(result, length);
        }

        // An in-place member on the caller's buffer; answers the length.
        private static int InPlace(BufferCall call, byte[] buffer)
        {
            UIntPtr length;
            Native.Check(call(Text(buffer), Native.Size(buffer), out length));
            return (int)length.ToUInt64();
        }

        private static bool Truth(int answer)
        {
            if (answer < 0) throw Native.LastError();
            return answer == 1;
        }

        // ---- numbers and text ----

        public static byte[] IntToString(int value)
        {
            UIntPtr length;
            var text = Native.corvant_int_to_string(value, out length);
            return Native.Take(text, length);
        }

        public static byte[] LongToString(int value)
        {
            UIntPtr length;
            var text = Native.corvant_long_to_string(value, out length);
            return Native.Take(text, length);
        }

        public static byte[] DoubleToString(double value)
        {
            UIntPtr length;
            var text = Native.corvant_double_to_string(value, out length);
            return Native.Take(text, length);
        }

        public static int StringToInt(byte[] text)
        {
            return Native.corvant_string_to_int(Text(text), Native.Size(text));
        }

        public static int StringToLong(byte[] text)
        {
            return Native.corvant_string_to_long(Text(text), Native.Size(text));
        }

        public static double StringToDouble(byte[] text)
        {
            return Native.corvant_string_to_double(Text(text), Native.Size(text));
        }

        // ---- character sets ----

        public static byte[] GbkToUtf8(byte[] text)
        {
            return Converted(Native.corvant_gbk_to_utf8, text);
        }

        // Rewrites the NUL-terminated GBK text in `buffer` as UTF-8 with its
        // NUL; answers its length. Too small a buffer: Range, the buffer as it
        // was.
        public static int GbkToUtf8InPlace(byte[] buffer)
        {
            return InPlace(Native.corvant_gbk_to_utf8_in_place, buffer);
        }

        public static byte[] Utf8ToGbk(byte[] text)
        {
            return Converted(Native.corvant_utf8_to_gbk, text);
        }

        public static int Utf8ToGbkInPlace(byte[] buffer)
        {
            return InPlace(Native.corvant_utf8_to_gbk_in_place, buffer);
        }

        // ---- hexadecimal text ----

        public static byte[] StringToHex(byte[] bytes)
        {
            return Converted(Native.corvant_string_to_hex, bytes);
        }

        public static byte[] HexToStr(byte[] hex)
        {
            return Converted(Native.corvant_hex_to_str, hex);
        }

        // ---- trimming, case and searching ----

        private static byte[] Trimmed(BufferCall trim, byte[] text)
        {
            var buffer = (byte[])Text(text).Clone();
            UIntPtr length;
            Native.Check(trim(buffer, Native.Size(buffer), out length));
            Array.Resize(ref buffer, (int)length.ToUInt64());
            return buffer;
        }

        public static byte[] TrimLeftSpace(byte[] text)
        {
            return Trimmed(Native.corvant_trim_left_space, text);
        }

        public static byte[] TrimRightSpace(byte[] text)
        {
            return Trimmed(Native.corvant_trim_right_space, text);
        }

        public static byte[] TrimSpace(byte[] text)
        {
            return Trimmed(Native.corvant_trim_space, text);
        }

        public static byte[] StrToLower(byte[] text)
        {
            return Converted(Native.corvant_str_to_lower, text);
        }

        public static byte[] StrToUpper(byte[] text)
        {
            return Converted(Native.corvant_str_to_upper, text);
        }

        public static byte[] StrFirstLower(byte[] text)
        {
            return Converted(Native.corvant_str_first_lower, text);
        }

        public static byte[] StrFirstUpper(byte[] text)
        {
            return Converted(Native.corvant_str_first_upper, text);
        }

        public static int FirstCharIndex(byte[] text, byte c)
        {
            return Native.corvant_first_char_index(Text(text), Native.Size(text), c);
        }

        public static int LastCharIndex(byte[] text, byte c)
        {
            return Native.corvant_last_char_index(Text(text), Native.Size(text), c);
        }

        public static bool IsSubStr(byte[] text, byte[] part)
        {
            return Truth(Native.corvant_is_sub_str(Text(text), Native.Size(text), Text(part), Native.Size(part)));
        }

        public static bool StringStartWith(byte[] text, byte[] prefix)
        {
            return Truth(Native.corvant_string_start_with(Text(text), Native.Size(text), Text(prefix),
                                                          Native.Size(prefix)));
        }

        public static bool StringEndWith(byte[] text, byte[] suffix)
        {
            return Truth(Native.corvant_string_end_with(Text(text), Native.Size(text), Text(suffix),
                                                        Native.Size(suffix)));
        }

        // ---- splitting and replacing ----

        // The words of `text` between the bytes of `delimiters` (null: the
        // empty set; the set ends at its first NUL).
        public static byte[][] SplitString(byte[] text, byte[] delimiters)
        {
            byte[] set = null;
            if (delimiters != null)
            {
                set = new byte[delimiters.Length + 1];
                Array.Copy(delimiters, set, delimiters.Length);
            }
            using (var list = Native.corvant_split_string(Text(text), Native.Size(text), set))
            {
                if (list.IsInvalid) throw Native.LastError();
                var words = new byte[(int)Native.corvant_string_list_count(list).ToUInt64()][];
                for (int i = 0; i < words.Length; ++i)
                {
                    UIntPtr length;
                    IntPtr word = Native.corvant_string_list_get(list, new UIntPtr((uint)i), out length);
                    if (word == IntPtr.Zero) throw Native.LastError();
                    words[i] = new byte[(int)length.ToUInt64()];
                    Marshal.Copy(word, words[i], 0, words[i].Length);
                }
                return words;
            }
        }

        public static byte[] StringReplace(byte[] text, byte[] search, byte[] replacement)
        {
            Text(text);
            Text(search);
            Text(replacement);
            // Room for the text and its NUL, then what the library says it needs.
            ulong capacity = (ulong)text.Length + 1;
            for (;;)
            {
                var buffer = new byte[capacity];
                Array.Copy(text, buffer, text.Length);
                UIntPtr length;
                int code = Native.corvant_string_replace(buffer, Native.Size(text), new UIntPtr(capacity), search,
                                                         Native.Size(search), replacement, Native.Size(replacement),
                                                         out length);
                if (code == ResultCode.Range && length.ToUInt64() + 1 > capacity)
                {
                    capacity = length.ToUInt64() + 1;
                    continue;
                }
                Native.Check(code);
                Array.Resize(ref buffer, (int)length.ToUInt64());
                return buffer;
            }
        }

        // ---- time stamps and identifiers ----

        public static byte[] CreateGuid()
        {
            UIntPtr length;
            var text = Native.corvant_create_guid(out length);
            return Native.Take(text, length);
        }

        public static byte[] CurrTimeStr(int selector)
        {
            UIntPtr length;
            var text = Native.corvant_curr_time_str(selector, out length);
            return Native.Take(text, length);
        }

        public static byte[] DateTo(int days)
        {
            UIntPtr length;
            var text = Native.corvant_date_to(days, out length);
            return Native.Take(text, length);
        }

        // ---- paths ----

        // 0 directory, 1 regular file, -1 another existing object, -2 nothing.
        public static int PathType(string path)
        {
            return Native.corvant_path_type(Native.Utf8z(path));
        }
    }
}
