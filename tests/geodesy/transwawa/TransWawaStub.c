/* A stand-in for the outside Warsaw transformation library with its two
   entry points: a plain shift per mode, so that a test can tell its
   results from those of the built-in route. */
#include <stdint.h>

static int32_t mode;

void TransWawa_Init(int32_t Mode)
{
    mode = Mode;
}

void TransWawa_Trans(double X, double Y, double* PX, double* PY)
{
    *PX = X + 1000.0 * mode;
    *PY = Y - 10.0 * mode;
}
