// Numbers in plain decimal through the stream path.
#include "applib/5_screen/screen.h"

void print_number(OutputLevel& app, int32_t value) {
  const bool negative = value < 0;
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (negative) magnitude = ~magnitude + 1;  // -2^31 keeps the magnitude 2^31
  char digits[10];  // least significant first
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) put_char(app, '-');
  while (count > 0) put_char(app, static_cast<uint8_t>(digits[--count]));
}
