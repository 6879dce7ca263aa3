// PLACEHOLDER until the support pack reader is built: the blocks are not
// read, so the sky-cell list, the globe points and the font stay zero.
#include "engine/support_pack.h"

uint8_t* font_masks;

void load_support_blocks() {}
void load_font_masks() {}
