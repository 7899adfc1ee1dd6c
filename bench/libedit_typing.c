/* libedit-typing: reads lines with libedit's el_gets after a prompt "> "
   until input ends, as tamro-bench-typing's readline mode does with
   ReadLine, for a side-by-side figure in typing_cpu.py.

   libedit's defaults already write nothing but the prompt, the keys and the
   line's end on a line typed at its end: no ~/.editrc is read (el_source is
   never called), and it has no bracketed paste. It writes the prompt while
   the terminal is still in line mode and only then leaves it; typing_cpu.py
   waits for that before the first key of each line.
     usage: libedit-typing */
#include <stdio.h>

#include <histedit.h>

static char prompt_text[] = "> ";

static char* prompt(EditLine* el) {
  (void)el;
  return prompt_text;
}

int main(int argc, char** argv) {
  (void)argc;
  EditLine* el = el_init(argv[0], stdin, stdout, stderr);
  if (!el) return 1;
  el_set(el, EL_EDITOR, "emacs");
  el_set(el, EL_PROMPT, prompt);
  for (;;) {
    int count = 0;
    /* NULL or no characters: end of input, or the terminal hung up */
    if (!el_gets(el, &count) || count <= 0) break;
  }
  el_end(el);
  return 0;
}
