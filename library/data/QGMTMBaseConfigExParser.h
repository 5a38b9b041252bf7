#pragma once

struct QGMTMConfigExData;

// The settings of an earlier edit of a resource (its companion), shared by the resource instances made from it.
// Reference counted: every instance that keeps it holds one reference; the last release deletes it.
class QGMTMBaseConfigExParser
{
public:
    QGMTMBaseConfigExParser() = default;
    QGMTMBaseConfigExParser(const QGMTMBaseConfigExParser &) = delete;
    QGMTMBaseConfigExParser &operator=(const QGMTMBaseConfigExParser &) = delete;

    // A new companion starts with one reference, its creator's.
    void retain();
    void release();
    // The record of the earlier edit, or null when the companion keeps none.
    virtual QGMTMConfigExData *data() const { return nullptr; }
    // A new companion (one reference) holding a copy of the record; null when there is nothing to copy.
    virtual QGMTMBaseConfigExParser *clone() const { return nullptr; }
    int referenceCount() const { return m_references; }

protected:
    virtual ~QGMTMBaseConfigExParser();

private:
    int m_references = 1;
};
