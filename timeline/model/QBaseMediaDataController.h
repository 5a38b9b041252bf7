#pragma once

// Per-item data shared by an item, its copies and undo commands, counted by
// hand: the count starts at 1 (the creator's), retain adds one, release
// deletes the controller when it drops the last reference.
class QBaseMediaDataController
{
public:
    explicit QBaseMediaDataController(void *data);
    virtual ~QBaseMediaDataController();

    virtual void *data() const;
    // A new controller with a copy of the data, count 1.
    virtual QBaseMediaDataController *clone() const = 0;
    virtual bool isEqual(const QBaseMediaDataController *other) const;
    virtual void retain();
    virtual void release();

    int referenceCount() const { return m_refCount; }

    QBaseMediaDataController(const QBaseMediaDataController &) = delete;
    QBaseMediaDataController &operator=(const QBaseMediaDataController &) = delete;

private:
    void *m_data;
    int m_refCount = 1;
};
