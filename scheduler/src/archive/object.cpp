/*
 * Defines the root class record, which has no base, and the walk up base links that tests
 * derivation.
 */
#include "scheduler/archive/object.h"

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass& base) const {
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
        if (c == &base) return true;
    return false;
}
