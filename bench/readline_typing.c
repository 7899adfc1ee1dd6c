/* readline-typing: reads lines with GNU Readline after a prompt "> " until
   input ends, as tamro-bench-typing's readline mode does with ReadLine, for
   a side-by-side figure in typing_cpu.py.

   So that Readline writes the prompt, the keys and the line's end alone, as
   ReadLine does, nothing that would write more is left on. The init file is
   read first (typing_cpu.py points INPUTRC at /dev/null, so that no user's
   or system's file changes its settings) and these settings then win over
   it: bracketed paste off (Readline 8.1 and later have it on and write
   "\e[?2004h" before and "\e[?2004l\r" after each line), the meta key off
   (no terminfo "smm" at each line's start) and the keypad off (no "smkx").
   TERM is left as it is: with these off, Readline writes the same bytes
   under xterm as under dumb.
     usage: readline-typing */
#include <stdio.h>
#include <stdlib.h>

#include <readline/readline.h>

int main(void) {
  rl_initialize(); /* reads the init file now, so the settings below win */
  rl_variable_bind("enable-bracketed-paste", "off");
  rl_variable_bind("enable-meta-key", "off");
  rl_variable_bind("enable-keypad", "off");
  for (;;) {
    char* line = readline("> ");
    if (!line) break; /* end of input, or the terminal hung up */
    free(line);
  }
  return 0;
}
