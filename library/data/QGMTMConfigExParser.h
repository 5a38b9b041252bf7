#pragma once

#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMConfigExData.h"

#include <memory>

// The companion that owns its record.
class QGMTMConfigExParser : public QGMTMBaseConfigExParser
{
public:
    // Takes the record (null: a companion without one).
    explicit QGMTMConfigExParser(QGMTMConfigExData *record);

    QGMTMConfigExData *data() const override { return m_record.get(); }
    QGMTMBaseConfigExParser *clone() const override;

protected:
    ~QGMTMConfigExParser() override;

private:
    std::unique_ptr<QGMTMConfigExData> m_record;
};
