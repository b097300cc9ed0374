# CORVANT_SANITIZE: the sanitizers every target of the project is built with,
# as a list of -fsanitize= names ("address;undefined", "thread", ...). Empty:
# none. Every finding is fatal.
#
# corvant_no_undefined(<target>): makes the linker refuse a shared library
# that lacks a symbol. Under a sanitizer the runtime is linked into each
# program, not into the libraries, which leave its symbols to the program
# that loads them; the check is then left out (the plain build keeps it).
if(CORVANT_SANITIZE)
  if(MSVC OR WIN32)
    message(FATAL_ERROR "CORVANT_SANITIZE is for GCC and Clang on POSIX systems")
  endif()
  if("thread" IN_LIST CORVANT_SANITIZE AND ("address" IN_LIST CORVANT_SANITIZE OR "leak" IN_LIST CORVANT_SANITIZE))
    message(FATAL_ERROR "CORVANT_SANITIZE: ThreadSanitizer cannot be combined with AddressSanitizer")
  endif()
  list(JOIN CORVANT_SANITIZE "," _corvant_sanitizers)
  add_compile_options(-fsanitize=${_corvant_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${_corvant_sanitizers})
  message(STATUS "Sanitizers: ${_corvant_sanitizers}")
endif()

function(corvant_no_undefined target)
  if(NOT CORVANT_SANITIZE AND NOT WIN32 AND NOT APPLE)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()
