#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {

class ProductList;
class TdmPedido;

/// The digits typed into a quantity cell: at most four, so a quantity never
/// exceeds 9999 ("123456" leaves "1234").
class QuantityTyping {
public:
    /// Appends a digit; returns the text the cell shows.
    QString digit(QChar d);
    /// Drops the last digit; returns what is left.
    QString backspace();
    void clear() { m_digits.clear(); }
    QString text() const { return m_digits; }
    bool empty() const { return m_digits.isEmpty(); }

private:
    QString m_digits;
};

/// The close button of the order screen in one state.
struct CloseButtonState {
    QString caption;
    QString hint;
    bool visible = true;
    bool enabled = true;
};

/// What the search timer does on a tick.
enum class SearchStep {
    Stop, // one or two characters: nothing to search
    Wait, // the delay since the last keystroke has not passed
    Run,  // search now
};

/// The marquee: each tick shows one more character of the current message
/// (line breaks read as blanks), then two blanks a tick; after 220 ticks
/// with the whole message shown, the next message starts.
class Marquee {
public:
    void setMessages(const QStringList &messages);
    bool empty() const { return m_messages.isEmpty(); }
    /// One tick; returns the text to show.
    QString tick();

private:
    QStringList m_messages;
    QString m_text;
    int m_message = 0;
    int m_shown = 0;
    int m_ticks = 0;
};

/// The order screen's decisions that need no widgets, over the order
/// engine: what the state allows, what the texts read, when and how to
/// search. The screen shows what these return.
class OrderEntryPresenter {
public:
    explicit OrderEntryPresenter(TdmPedido &engine) : m_engine(engine) {}

    QString status() const;
    bool locked() const;
    bool valid() const;
    bool sent() const { return status() == QLatin1String("3"); }
    /// Neither grid takes quantities or codes.
    bool gridsReadOnly() const { return locked() || !valid(); }
    /// A pre-order, or an order made from a kit.
    bool kitOrder() const;
    CloseButtonState closeButton() const;
    QString notesCaption() const;
    QString importedText() const;
    QString externalNumberText() const;
    /// Why the typing tab stays closed: empty to open it; a blank text
    /// refuses it without a message.
    QString typingRefusal() const;
    static QString countText(int rows, bool typingTab);

    static SearchStep searchStep(const QString &text, const QDateTime &lastKeystroke, const QDateTime &now, int delayMs);
    /// The first visible row of the list matching the text, column by
    /// column: the detailed and the short description starting with it
    /// (ignoring case), the reference and the code equal to it, then the
    /// row of `productId` when given. -1 when none.
    static int locate(const ProductList &list, const QString &text, int productId);

private:
    TdmPedido &m_engine;
};

} // namespace vesk
