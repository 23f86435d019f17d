// The compact forms of rectangles and points, kept apart from the item
// model's sources (wintools and corestore name the to-do level each their
// own way).
#include "components/converter/elements/ElementData.h"

#include "wintools/MfcHelpers.h"

namespace old_qb {

void SerializeCompactRect(CArchive& ar, RECT& rect)
{
    SmartSerializeRect(ar, rect);
}

void SerializeCompactPoint(CArchive& ar, POINT& point)
{
    SmartSerializePoint(ar, point);
}

}  // namespace old_qb
