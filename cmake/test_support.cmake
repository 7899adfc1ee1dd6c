# tamro_test_support: what the tests, fuzz targets and benchmarks build on.
# The library's objects rather than the library, since they reach internal
# symbols a shared library need not export, and the include paths of the
# internal headers and of the in-memory console (tests/support/fake_console.h).
add_library(tamro_test_support INTERFACE)
# An object library's objects reach only its direct dependents, so they are
# handed on explicitly, with its usage requirements.
target_link_libraries(tamro_test_support INTERFACE tamro_objects)
target_sources(tamro_test_support INTERFACE $<TARGET_OBJECTS:tamro_objects>)
target_include_directories(tamro_test_support INTERFACE ${PROJECT_SOURCE_DIR}/tamro/src ${PROJECT_SOURCE_DIR}/tests/support)
