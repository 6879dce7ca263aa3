// Converting floating values into the program's fixed-width integers the way
// the coprocessor did: toward zero (or to nearest, ties to even) into a
// 64-bit integer, then the low bits of the destination. A NaN or a value
// beyond the 64-bit range gives 0x8000000000000000 before narrowing, the
// coprocessor's "integer indefinite". Never convert with a plain cast.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

inline int64_t trunc_i64(long double v)
{
    // 2^63 is exact in every floating type.
    constexpr long double limit = 9223372036854775808.0L;
    if (!(v > -limit - 1.0L && v < limit))
        return INT64_MIN;
    long double t = std::trunc(v);
    if (t < -limit)
        return INT64_MIN;
    return static_cast<int64_t>(t);
}

inline int64_t round_i64(long double v)
{
    constexpr long double limit = 9223372036854775808.0L;
    if (!(v > -limit - 1.0L && v < limit))
        return INT64_MIN;
    long double r = std::nearbyint(v);
    if (r < -limit || r >= limit)
        return INT64_MIN;
    return static_cast<int64_t>(r);
}

// The same for a double, without leaving the SSE registers: adding and
// taking away 1.5 * 2^52 rounds to nearest under the default rounding mode,
// exactly for every magnitude below 2^51. The rasterisers round several
// values per row and cannot afford the extended-precision path.
inline int64_t round_i64(double v)
{
    constexpr double limit = 2251799813685248.0; // 2^51
    constexpr double magic = 6755399441055744.0; // 1.5 * 2^52
    if (v > -limit && v < limit) {
        // Not an identity in IEEE arithmetic, so the compiler keeps both steps.
        double shifted = v + magic;
        return static_cast<int64_t>(shifted - magic);
    }
    return round_i64(static_cast<long double>(v));
}

// trunc_to<int16_t>(v): truncated toward zero, then the low 16 bits.
template <std::integral T>
inline T trunc_to(long double v)
{
    return static_cast<T>(static_cast<uint64_t>(trunc_i64(v)));
}

// round_to<int16_t>(v): rounded to nearest (ties to even), then the low bits.
template <std::integral T>
inline T round_to(long double v)
{
    return static_cast<T>(static_cast<uint64_t>(round_i64(v)));
}

template <std::integral T>
inline T round_to(double v)
{
    return static_cast<T>(static_cast<uint64_t>(round_i64(v)));
}

template <std::integral T>
inline T round_to(float v)
{
    return round_to<T>(static_cast<double>(v));
}

// Narrowing an integer result to a sized field keeps the low bits.
template <std::integral T, std::integral U>
inline T narrow(U v)
{
    return static_cast<T>(v);
}
