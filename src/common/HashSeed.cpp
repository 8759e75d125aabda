/*
 * Sets a deterministic global hash seed only on x86 processors reporting VAES.
 */
#include "common/HashSeed.h"

#include <QHashFunctions>

void keepHashesOffWideAes()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("vaes"))
        QHashSeed::setDeterministicGlobalSeed();
#endif
}
