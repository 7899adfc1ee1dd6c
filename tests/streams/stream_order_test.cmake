# cmake -DPROGRAM=<tamro-stream-order> -DMODE=<argument or empty> -P stream_order_test.cmake
#
# Runs `printf 'one\rtwo\r' | PROGRAM MODE | cat`: with its output on a pipe,
# the program's standard output is fully buffered, and what it wrote must
# still come out between the editor's prompts, where it wrote it. The
# editor's own bytes are those it writes on any pipe.
execute_process(
  COMMAND sh -c "printf 'one\\rtwo\\r' | \"$1\" $2 | cat" sh "${PROGRAM}" "${MODE}"
  OUTPUT_VARIABLE out
  RESULT_VARIABLE rc
)
set(expected "ready\n> one\nreply: one\n> two\nreply: two\n> \n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  string(REPLACE "\n" "\\n" shown "${out}")
  string(REPLACE "\n" "\\n" wanted "${expected}")
  message(FATAL_ERROR "exit status ${rc}; wrote\n  ${shown}\nexpected\n  ${wanted}")
endif()
