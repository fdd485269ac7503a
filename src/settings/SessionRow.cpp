/*
 * Builds one session's row from its own copy of a RemoteSession. The row shows a symbol for the
 * kind and the device name; the current session also gets a "This computer" capsule. Below is a
 * caption with the kind, the system and the last activity. Every other session gets a Sign Out
 * button, whose click is passed on as the onSignOut signal. The public static helpers pick the
 * symbol and the caption text and take now and the locale from the caller.
 */
#include "settings/SessionRow.h"

#include "settings/RelativeDateText.h"
#include "settings/SettingsCaption.h"
#include "settings/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvella {

namespace {

// The session kind's symbol in the secondary text colour.
class KindIcon : public QWidget
{
public:
    KindIcon(QString symbol, QWidget *parent)
        : QWidget(parent)
        , symbol(std::move(symbol))
    {
        // 28 pixels wide for a 24-pixel glyph drawn 2 pixels in, so the rows line up whatever the
        // symbol.
        setFixedSize(28, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SymbolIcon::paint(painter, symbol, QRectF(2, 0, 24, 24), palette().color(QPalette::PlaceholderText));
    }

private:
    QString symbol;
};

// "This computer": small, on a capsule of the accent colour.
class CurrentBadge : public QLabel
{
public:
    CurrentBadge(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.75);
        small.setWeight(QFont::DemiBold);
        setFont(small);
        setContentsMargins(6, 2, 6, 2);
        setAlignment(Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor accent = palette().color(QPalette::Highlight);
        QColor fill = accent;
        fill.setAlphaF(0.18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const QRectF shape = QRectF(rect());
        // A corner radius of half the height gives fully round ends whatever the length of the
        // text.
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.setPen(accent);
        painter.setFont(font());
        // The text is drawn inside contentsRect, which is inset by the 6- and 2-pixel margins set
        // in the constructor, so the capsule pads it.
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }
};

} // namespace

SessionRow::SessionRow(const RemoteSession &session, const QDateTime &now, QWidget *parent)
    : QWidget(parent)
    , shown(session)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    row->addWidget(new KindIcon(symbol(session), this), 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    name = new QLabel(session.deviceName, this);
    // Plain text, so markup in a device name is never interpreted.
    name->setTextFormat(Qt::PlainText);
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    title->addWidget(name);
    // Only the current session gets the badge and only the others get the button, so at most one
    // of badge() and signOutButton() is non-null.
    if (session.current) {
        currentBadge = new CurrentBadge(tr("This computer"), this);
        title->addWidget(currentBadge, 0, Qt::AlignVCenter);
    }
    title->addStretch(1);
    column->addLayout(title);
    detail = new SettingsCaption(detailText(session, now), this);
    column->addWidget(detail);
    row->addLayout(column, 1);

    if (!session.current) {
        signOut = new QPushButton(tr("Sign Out"), this);
        QFont small = signOut->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        signOut->setFont(small);
        row->addWidget(signOut, 0, Qt::AlignVCenter);
        // The click is passed on as onSignOut; the row does not sign anything out itself.
        connect(signOut, &QPushButton::clicked, this, &SessionRow::onSignOut);
    }
}

QString SessionRow::symbol(const RemoteSession &session)
{
    // Any kind other than "desktop", including an empty one, gets the globe.
    return session.kind == QLatin1String("desktop") ? QStringLiteral("laptopcomputer") : QStringLiteral("globe");
}

QString SessionRow::detailText(const RemoteSession &session, const QDateTime &now, const QLocale &locale)
{
    const QString what = session.kind == QLatin1String("desktop")
        ? tr("Orvella %1").arg(session.appVersion.isEmpty() ? QStringLiteral("?") : session.appVersion)
        : tr("Website");
    const QString os = session.os.isEmpty() ? tr("Unknown OS") : session.os;
    return what + QStringLiteral(" \u00b7 ") + os + QStringLiteral(" \u00b7 ")
        + tr("active %1").arg(RelativeDateText::format(session.lastSeenAt, now, locale));
}

} // namespace orvella
