/*
 * Turns strings and numbers into single characters for bios_putchar, holding no state between
 * calls.
 */
#include "tty.h"

void tty_text(const char* text) {
  while (*text) bios_putchar(*text++);
}

void tty_decimal(unsigned long value) {
  char digits[12];
  int count = 0;
  /* Digits emerge lowest first, so they are stored and sent backwards; zero still prints one
     digit. */
  do {
    digits[count++] = (char)('0' + value % 10);
    value /= 10;
  } while (value);
  while (count) bios_putchar(digits[--count]);
}

void tty_hex(unsigned long value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  while (digits--) bios_putchar(kDigits[(value >> (4 * digits)) & 15]);
}
