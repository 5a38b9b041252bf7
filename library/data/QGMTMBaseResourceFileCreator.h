#pragma once

class QDomDocument;
class QDomElement;
class QGMTMBaseConfigExParser;
class QGMTMIObjectData;
class QString;

// The hook that stores an instance's companion settings beside its resource item: the project's item writers call
// saveResource after an instance that has a companion, and the readers call readResource after every instance they
// made. At most one is registered (the work area registers its own at start-up); none means no extra step.
class QGMTMBaseResourceFileCreator
{
public:
    virtual ~QGMTMBaseResourceFileCreator() = default;

    virtual bool readResource(const QDomElement &item, QGMTMIObjectData *instance, const QString &folder);
    virtual bool saveResource(int type, QDomDocument &document, QDomElement &item,
                              QGMTMBaseConfigExParser *companion, const QString &folder);

    // The registered creator or null. Not owned: the one who registers it unregisters it before deleting it.
    static QGMTMBaseResourceFileCreator *instance();
    static void setInstance(QGMTMBaseResourceFileCreator *creator);
};
