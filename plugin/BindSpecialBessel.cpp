// Bessel functions, their zeros and the spherical Bessel functions.
#include "plugin/BindBigFloat.h"
#include "special/Bessel.h"

namespace kv::plugin {
namespace {

BigFloat& F(void* o) { return rec<BigFloat>(o); }

// A nil order or argument returns x (nil when x is nil) and raises nothing.
// Negative arguments: J and I of integer order only (`negativeOk`), else
// kvBadInputException. A failure of the core raises
// kvPrecisionNotMetException and the object is still returned.
template <bool (*Op)(BigFloat&, const BigFloat&, const BigFloat&), int negativeOk>
void* bessel(void* n, void* x) {
    if (!n || !x) return x;
    if (negativeOk >= 0 && !BesselArgumentsAccepted(F(n), F(x), negativeOk == 1)) return fail(Cls::BadInput);
    bool ok = true;
    void* obj = make<BigFloat>([&](BigFloat& r) { ok = Op(r, F(n), F(x)); });
    floatRangeError = false;
    if (obj && !ok) raise(Cls::PrecisionNotMet);
    return obj;
}

bool ZeroJ(BigFloat& r, const BigFloat& n, const BigFloat& x) { return BesselZero(r, false, n, x); }
bool ZeroY(BigFloat& r, const BigFloat& n, const BigFloat& x) { return BesselZero(r, true, n, x); }

const Bindings globals(Table::BigFloat, {
    {"kvBesselJ(n As BigFloat, x As BigFloat) As BigFloat", guard<bessel<BesselJ, 1>>},
    {"kvBesselY(n As BigFloat, x As BigFloat) As BigFloat", guard<bessel<BesselY, 0>>},
    {"kvBesselI(n As BigFloat, x As BigFloat) As BigFloat", guard<bessel<BesselI, 1>>},
    {"kvBesselK(n As BigFloat, x As BigFloat) As BigFloat", guard<bessel<BesselK, 0>>},
    // Start values, and the spherical functions' own rule for x < 0: the core decides.
    {"kvBesselJzero(n As BigFloat, x As BigFloat) As BigFloat", guard<bessel<ZeroJ, -1>>},
    {"kvBesselYzero(n As BigFloat, x As BigFloat) As BigFloat", guard<bessel<ZeroY, -1>>},
    {"kvSphericalBesselJ(n As BigFloat, x As BigFloat) As BigFloat", guard<bessel<SphericalBesselJ, -1>>},
    {"kvSphericalBesselY(n As BigFloat, x As BigFloat) As BigFloat", guard<bessel<SphericalBesselY, -1>>},
});

} // namespace
} // namespace kv::plugin
