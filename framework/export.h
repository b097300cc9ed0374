// Export macro of the persistence framework library (corvant_persistence).
//
// Building the library defines CORVANT_PERSISTENCE_BUILDING; a host that links
// a static copy defines CORVANT_PERSISTENCE_STATIC. Everything else imports.
#ifndef CORVANT_FRAMEWORK_EXPORT_H
#define CORVANT_FRAMEWORK_EXPORT_H

#if defined(CORVANT_PERSISTENCE_STATIC)
#define CORVANT_PERSISTENCE_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(CORVANT_PERSISTENCE_BUILDING)
#define CORVANT_PERSISTENCE_API __declspec(dllexport)
#else
#define CORVANT_PERSISTENCE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define CORVANT_PERSISTENCE_API __attribute__((visibility("default")))
#else
#define CORVANT_PERSISTENCE_API
#endif

#endif  // CORVANT_FRAMEWORK_EXPORT_H
