// The host's end of the web channel: the bridge reports the document's
// state, clicked links and the link under the mouse here. Only Qt's headers, for moc's sake.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace browserweb {

class CHostObject : public QObject {
    Q_OBJECT
public:
    std::function<void(const QVariantMap&)> onReport;
    std::function<void(const QString&)> onLink;
    std::function<void(const QString&)> onHover;

    Q_INVOKABLE void report(const QVariantMap& state)
    {
        if (onReport)
            onReport(state);
    }
    Q_INVOKABLE void linkClicked(const QString& url)
    {
        if (onLink)
            onLink(url);
    }
    Q_INVOKABLE void linkHovered(const QString& url)
    {
        if (onHover)
            onHover(url);
    }
};

}  // namespace browserweb
