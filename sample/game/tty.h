/* Text on the BIOS's TTY, one character at a time through the A-function table. */
#ifndef GAME_TTY_H
#define GAME_TTY_H

void bios_putchar(int c); /* start.S */

void tty_text(const char* text);
void tty_decimal(unsigned long value);
void tty_hex(unsigned long value, int digits);

#endif
