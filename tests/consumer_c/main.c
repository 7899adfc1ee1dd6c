/* A C99 program built against an installed tamro, as a C project builds it
 * (tests/consumer_test.cmake, MODE C): reads lines until input ends and
 * says each one back; `--version` prints the library's version. */
#include <stdio.h>
#include <string.h>

#include <tamro/tamro.h>

int main(int argc, char** argv) {
  tamro_editor* editor;
  tamro_line line;
  if (argc > 1 && strcmp(argv[1], "--version") == 0) {
    printf("%s\n", tamro_version());
    return 0;
  }
  editor = tamro_editor_new();
  if (!editor || tamro_bind_all(editor) != TAMRO_OK) return 1;
  while (tamro_read_line(editor, "> ", &line) == TAMRO_OK && line.end == TAMRO_ENTERED) {
    printf("read: %s\n", line.text);
    fflush(stdout);
    tamro_history_add(editor, line.text);
  }
  tamro_editor_free(editor);
  return 0;
}
