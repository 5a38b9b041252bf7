#pragma once

#include "widgets/QDataStorage.h"

#include <QMap>
#include <QString>

#include <atomic>

class QMutex;
class QObject;

// State of one control (a button, a progress bar) drawn inside an item, kept
// per control in the item's record by the views that draw such controls.
struct QItemControlState
{
    bool hidden = false;
    int value = 0;
    bool onlyOnHoverRow = false;
    bool enabled = true;
    QString toolTip;
    int kind = 0; // 0 button, 1 progress bar
};

using QItemControlStateMap = QMap<const QObject *, QItemControlState *>;

// The record every model item is built on: fixed typed fields, 32 flag bits,
// and a check state and a date kept in the keyed store. Setters store
// unconditionally and notify nobody. The check state is also kept as a plain
// number beside the store: views read it for every item they draw, and other
// threads may read it while the owner changes it. Records are created with new and
// deleted through this class by whoever owns them.
class IBaseChunk : public QDataStorage
{
public:
    explicit IBaseChunk(bool locked = false);
    ~IBaseChunk() override;

    IBaseChunk(const IBaseChunk &) = delete;
    IBaseChunk &operator=(const IBaseChunk &) = delete;

    // Writes to the check state's key by name keep the number beside the store in step.
    void setString(QByteArray key, QByteArray text) override;
    void setInt(QByteArray key, int value) override;
    void setInt64(QByteArray key, qint64 value) override;
    void setBool(QByteArray key, bool value) override;
    void setDouble(QByteArray key, double value) override;

    virtual void setCheckState(int state);
    virtual int checkState() const;
    virtual void setCheckable(bool on);
    virtual bool isCheckable() const;
    virtual void setName(QByteArray name);
    virtual QByteArray name() const;
    virtual void setIndex(int index);
    virtual int index() const;
    virtual void setAuxValue(int value);
    virtual int auxValue() const;
    virtual void setDate(QByteArray date);
    virtual QByteArray date() const;
    virtual void setTextA(QByteArray text);
    virtual QByteArray textA() const;
    virtual void setTextB(QByteArray text);
    virtual QByteArray textB() const;
    virtual void setUserFlag(bool on);
    virtual bool userFlag() const;
    virtual void setTag(QByteArray tag);
    virtual QByteArray tag() const;
    virtual void setTextC(QByteArray text);
    virtual QByteArray textC() const;
    virtual void setIconPath(QByteArray path);
    virtual QByteArray iconPath() const;
    virtual void setThumbnailPath(QByteArray path);
    virtual QByteArray thumbnailPath() const;
    virtual void setNumber(int number);
    virtual int number() const;
    virtual void setUserData(qintptr data);
    virtual qintptr userData() const;
    virtual void setMarked(bool on);
    virtual bool isMarked() const;
    virtual void setSortValue(double value);
    virtual double sortValue() const;
    virtual void setOption(bool on);
    virtual bool option() const;
    virtual void setTextD(QByteArray text);
    virtual QByteArray textD() const;
    virtual void setTextE(QByteArray text);
    virtual QByteArray textE() const;
    // Returns the record to an anonymous state; the keyed store is left alone.
    virtual void resetIdentity();
    virtual bool isRecord() const { return true; }

    // Bits 0 to 31; any larger bit number is left alone and reads as set.
    void setFlagBit(int bit, bool on);
    bool flagBit(int bit) const;

    // Created empty on first use; the record owns the entries.
    QItemControlStateMap *userMap();

    bool hasMutex() const { return m_mutex != nullptr; }

protected:
    // Runs after every write through the five setters above: a subclass that keeps a value of the
    // store beside it, as this class keeps the check state, refreshes it here.
    virtual void keyWritten(const QByteArray &key);

private:
    void checkKeyWritten(const QByteArray &key);

    std::atomic<int> m_checkState{0};
    int m_index = 0;
    int m_auxValue = 0;
    bool m_checkable = true;
    bool m_userFlag = true;
    QByteArray m_iconPath;
    QByteArray m_thumbnailPath;
    int m_number = 0;
    QByteArray m_textB;
    QByteArray m_textA;
    QByteArray m_name;
    QByteArray m_tag;
    QByteArray m_textD;
    QByteArray m_textE;
    quint32 m_flagBits = 0xffffffffu;
    QMutex *m_mutex = nullptr;
    qintptr m_userData = 0;
    bool m_marked = false;
    QByteArray m_textC;
    bool m_option = true;
    double m_sortValue = 0.0;
    QItemControlStateMap *m_userMap = nullptr;
};
