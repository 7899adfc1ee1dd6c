/* readline-repl: tamro-repl's loop over GNU Readline, for the inputrc
   comparison (repl_inputrc_test.py): the prompt "> ", each line echoed as
   "=> line", its program name tamro-repl for the inputrc's $if. Reads the
   inputrc INPUTRC names, as any Readline program does.
     usage: readline-repl */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <readline/history.h>
#include <readline/readline.h>

int main(void) {
  rl_readline_name = "tamro-repl";
  for (;;) {
    char* line = readline("> ");
    if (!line) break;
    if (*line) add_history(line);
    int quit = strcmp(line, "quit") == 0;
    if (!quit) printf("=> %s\n", line);
    free(line);
    if (quit) break;
  }
  return 0;
}
