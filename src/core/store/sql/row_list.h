#pragma once

#include "store/sql/statement.h"
#include "utils/result.h"

#include <QList>

namespace sql {

// Steps through every row of `statement` and decodes each with
// `decode(statement)`, so a store hands out typed rows read in one place.
template <typename T, typename Decode> Result<QList<T>> rowList(Statement &statement, Decode decode)
{
    QList<T> rows;
    for (;;) {
        switch (statement.step()) {
        case Step::Row:
            rows.append(decode(statement));
            continue;
        case Step::Done:
            return rows;
        case Step::Error:
            return Error { statement.errorText(), 0 };
        }
    }
}

} // namespace sql
