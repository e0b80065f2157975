/*
 * Decides whether two state trees give the same sound. The EXTRA and VARY children must match
 * exactly. The children that carry an id must hold the same ids, with values within a relative
 * tolerance. The values of b are indexed once in a hash map, and each child of a is then looked up
 * in it.
 */
#include "processor/state/StateSnapshot.h"

#include "processor/state/StateTags.h"

#include <cmath>
#include <unordered_map>

namespace lumora
{
namespace
{
// A missing value reads as 0, so a child with no value matches one whose value is 0.
double numberOf (const juce::var& v)
{
    return v.isVoid() ? 0.0 : (double) v;
}

bool childrenEquivalent (const juce::ValueTree& a, const juce::ValueTree& b, const char* type)
{
    const auto ca = a.getChildWithName (type);
    const auto cb = b.getChildWithName (type);
    if (ca.isValid() != cb.isValid())
        return false;
    return ! ca.isValid() || ca.isEquivalentTo (cb);
}
} // namespace

bool statesEquivalent (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (! childrenEquivalent (a, b, kExtraTag) || ! childrenEquivalent (a, b, kVaryTag))
        return false;

    static const juce::Identifier idKey (kIdKey), valueKey (kValueKey);

    // The first child per id, as a lookup finds it; a map keeps big states from costing n².
    std::unordered_map<juce::String, double> valuesOfB;
    int countB = 0;
    for (const auto& child : b)
    {
        if (! child.hasProperty (idKey))
            continue;
        ++countB;
        valuesOfB.emplace (child.getProperty (idKey).toString(), numberOf (child.getProperty (valueKey)));
    }

    int countA = 0;
    for (const auto& child : a)
    {
        if (! child.hasProperty (idKey))
            continue;
        ++countA;

        const auto found = valuesOfB.find (child.getProperty (idKey).toString());
        if (found == valuesOfB.end())
            return false;

        const double va = numberOf (child.getProperty (valueKey));
        const double vb = found->second;
        // The allowed gap is 1e-5 of |va|, with a floor of 1. For va = 1000 and vb = 1000.005 the
        // gap 0.005 is within the limit of 0.01, so they match. The test is written as a negated
        // <=, so a NaN gap fails.
        if (! (std::abs (va - vb) <= juce::jmax (std::abs (va), 1.0) * 0.00001))
            return false;
    }

    // Equal counts catch ids that b holds and a lacks. A duplicate id is counted each time it
    // appears.
    return countA == countB;
}

} // namespace lumora
