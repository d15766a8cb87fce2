/*
 * Moves a failure text into the record; an empty one leaves the earlier text standing.
 */
#include "ActivityRecord.h"

#include <utility>

void CActivityRecord::NoteFailure(std::string strWords) {
    if (strWords.empty())
        return;
    m_strLastFailure.Set(std::move(strWords));
}
