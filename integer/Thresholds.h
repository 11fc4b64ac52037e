// Crossover sizes of the fast integer kernels, in 64-bit words: where each
// method overtook its neighbour in timings on the development machine (2-core
// x86-64 with mulx/adx; the product and square crossovers last measured on an
// AMD EPYC of family 26). Process CPU time was used, the machine being shared.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::limbs::w64 {

inline constexpr std::size_t kKaratsubaThreshold = 28;    // basecase below
inline constexpr std::size_t kSqrTriangleWords = 3;       // a square as a plain product below
inline constexpr std::size_t kSqrKaratsubaThreshold = 48;
inline constexpr std::size_t kToom3Threshold = 150;        // Karatsuba below
inline constexpr std::size_t kSqrToom3Threshold = 200;
inline constexpr std::size_t kToom4Threshold = 300;         // Toom-3 below
inline constexpr std::size_t kSqrToom4Threshold = 400;
inline constexpr std::size_t kNttThreshold = 4500;         // Toom-4 below
inline constexpr std::size_t kSqrNttThreshold = 6000;
// Transform length from which a second thread takes half the work: chosen by
// wall time with the second core free, where every length in use gains.
inline constexpr std::size_t kNttThreadThreshold = 1u << 12;
inline constexpr std::size_t kJoinSplitLimbs = 65536;  // result limbs up to which the join is split between threads
inline constexpr std::size_t kDivDcThreshold = 48;          // schoolbook division below
inline constexpr std::size_t kDivNewtonThreshold = 2500;     // divide-and-conquer below
inline constexpr std::size_t kDivQCutWords = 32;          // quotient alone from cut operands from here
inline constexpr std::size_t kDivWrapWords = 400;          // reciprocal division's wrapped products from here
// Root words from which a square root level takes its remainder as a - s^2
// modulo B^M - 1 from an estimated quotient (3% to 9% fewer instructions).
inline constexpr std::size_t kWrapRootWords = 1500;
inline constexpr std::size_t kRadixDcThreshold = 20;        // quadratic conversion below
inline constexpr std::size_t kRadixReciprocalWords = 400;   // cached reciprocals of powers from here
inline constexpr std::size_t kGcdHalfWords = 150;          // Lehmer's GCD below
inline constexpr std::size_t kHalfGcdBaseWords = 40;       // Lehmer's batches inside the half-GCD below
// Factorial arguments below which the odd part is one running product rather
// than the prime swing.
inline constexpr std::uint32_t kOddFactorialProduct = 1024;

} // namespace kv::limbs::w64
