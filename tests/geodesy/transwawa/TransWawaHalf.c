/* A library of the right name with only one of the two entry points. */
#include <stdint.h>

void TransWawa_Init(int32_t Mode)
{
    (void)Mode;
}
