# TAMRO_SANITIZE: build every target of the project (library, demo, tests and
# fuzz targets) with AddressSanitizer and UndefinedBehaviorSanitizer. Any
# finding stops the program, so a test that trips one fails.
option(TAMRO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TAMRO_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "TAMRO_SANITIZE needs clang or g++")
  endif()
  set(_tamro_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_tamro_sanitize_flags})
  add_link_options(${_tamro_sanitize_flags})
endif()

# TAMRO_SANITIZE_THREAD: build everything with ThreadSanitizer instead (it
# cannot be combined with AddressSanitizer); any data race fails its test.
# The tsan test preset leaves out the tests that signal the demo on a
# terminal: ThreadSanitizer holds a signal back until a point of its own
# choosing, so what they time is no longer the program's behaviour.
option(TAMRO_SANITIZE_THREAD "Build everything with ThreadSanitizer" OFF)

if(TAMRO_SANITIZE_THREAD)
  if(MSVC OR TAMRO_SANITIZE)
    message(FATAL_ERROR "TAMRO_SANITIZE_THREAD needs clang or g++, and TAMRO_SANITIZE off")
  endif()
  set(_tamro_tsan_flags -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_tamro_tsan_flags})
  add_link_options(${_tamro_tsan_flags})
endif()
