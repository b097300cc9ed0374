// CORVANT_BASICDATA_API, the export macro of libcorvant_basicdata, whose
// classes live in basic_data/ (BasicDataDAO, BasicDataMapper, the column
// catalogue) and string_helper/ (StringHelper).
//
// Building the library defines CORVANT_BASICDATA_BUILDING; code that links a
// static copy (the internal tests) defines CORVANT_BASICDATA_STATIC.
#ifndef CORVANT_LIBRARY_ENTRY_BASICDATA_API_H
#define CORVANT_LIBRARY_ENTRY_BASICDATA_API_H

#if defined(CORVANT_BASICDATA_STATIC)
#define CORVANT_BASICDATA_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(CORVANT_BASICDATA_BUILDING)
#define CORVANT_BASICDATA_API __declspec(dllexport)
#else
#define CORVANT_BASICDATA_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define CORVANT_BASICDATA_API __attribute__((visibility("default")))
#else
#define CORVANT_BASICDATA_API
#endif

#endif  // CORVANT_LIBRARY_ENTRY_BASICDATA_API_H
