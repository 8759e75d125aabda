#include "common/HashSeed.h"

#include <QHash>
#include <QString>
#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>

namespace {

// XGETBV with ECX=1 tells which register states are in use; bit 2 is the upper halves of
// the AVX registers, the state that makes every later SSE instruction slow.
bool canAskStateInUse()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(0xd, 1, &a, &b, &c, &d) && (a & (1u << 2));
}

unsigned statesInUse()
{
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1) : "memory");
    return lo;
}

} // namespace

TEST(HashSeed, hashingAStringLeavesTheWideRegistersClean)
{
    if (!canAskStateInUse() || !__builtin_cpu_supports("vaes"))
        GTEST_SKIP() << "this processor has no wide AES hash to avoid";
    keepHashesOffWideAes();
    // Short and long keys take different routines.
    for (const int length : {3, 20, 40, 200}) {
        QHash<QString, int> names;
        const QString key(length, QChar(u'货'));
        asm volatile("vzeroupper" ::: "memory");
        names.insert(key, 1);
        const unsigned inUse = statesInUse();
        EXPECT_EQ(inUse & (1u << 2), 0u) << "key of " << length << " characters";
        EXPECT_EQ(names.value(key), 1);
    }
}
#endif
