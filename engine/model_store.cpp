// PLACEHOLDER until the model store is built: nothing is loaded. It answers
// as the real load would about the pack itself (-1 without a readable block
// at the offset) and otherwise 1 without having loaded anything.
#include "engine/model_store.h"

#include <cstdio>

#include "platform/dos_path.h"

int8_t pv_load_support(uint16_t slot, int32_t offset, float, float, float, float, float, float, uint8_t, uint8_t)
{
    if (slot > 15)
        return 0;
    FILE* pack = dos_fopen("..\\data\\supports.qxt", "rb");
    if (!pack)
        return -1;
    bool reachable = std::fseek(pack, offset, SEEK_END) == 0;
    std::fclose(pack);
    return reachable ? 1 : -1;
}
