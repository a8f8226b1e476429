/* The whole screen in one colour, so that a picture of it tells the outcome. */
#ifndef GAME_SCREEN_H
#define GAME_SCREEN_H

#define COLOUR_WORKING 0x800000u /* 24-bit blue, green, red */
#define COLOUR_GOOD 0x00C000u
#define COLOUR_BAD 0x0000D0u

void screen_fill(unsigned long bgr);

#endif
