#include "screen.h"

#define GP0 (*(volatile unsigned long*)0x1F801810) /* drawing commands */
#define GP1 (*(volatile unsigned long*)0x1F801814) /* display control; read: status */

#define STATUS_READY_FOR_COMMAND (1ul << 26)
#define WIDTH 320
#define HEIGHT 240

static void draw(unsigned long word) {
  unsigned long n;
  for (n = 0; n < 100000ul && !(GP1 & STATUS_READY_FOR_COMMAND); ++n) {
  }
  GP0 = word;
}

static int shown;

static void show(void) {
  GP1 = 0x00000000;                         /* reset */
  GP1 = 0x08000001;                         /* 320 x 240, NTSC, 15-bit colour */
  GP1 = 0x05000000;                         /* display from VRAM (0, 0) */
  GP1 = 0x06000000 | 0xC60ul << 12 | 0x260; /* horizontal range */
  GP1 = 0x07000000 | 0x100ul << 10 | 0x010; /* vertical range: 240 lines */
  GP1 = 0x03000000;                         /* display on */
  shown = 1;
}

void screen_fill(unsigned long bgr) {
  if (!shown) show();
  draw(0x02000000 | (bgr & 0xFFFFFF)); /* fill rectangle in VRAM */
  draw(0x00000000);                    /* at (0, 0) */
  draw((unsigned long)HEIGHT << 16 | WIDTH);
}
