#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace vesk {

class ProductList;
class TdmPedido;
struct OrderItem;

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

/// Where the current cell of an order grid is, for the hint line.
enum class HintPlace {
    ItemCode,     // the code column of the item grid
    ItemOther,    // any other column of the item grid
    ProductGrid,  // the product grid
};

/// The order screen's decisions that need no widgets, over the order
/// engine and its database: what the state allows, what the texts read,
/// what the lists offer, when and how to search. The screen shows what
/// these return.
class OrderEntryPresenter {
public:
    OrderEntryPresenter(TdmPedido &engine, const QSqlDatabase &db) : m_engine(engine), m_db(db) {}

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
    /// The hint line for the current row (null for none): its message, or
    /// what to type where the cell is.
    static QString hintText(const OrderItem *row, HintPlace place);

    /// Whether the installation works with flex ("2", "4", "5").
    static bool flexInstallation(const QString &installType);
    /// The flex link on creation: a flex installation and no kit order.
    bool flexOffered(const QString &installType) const;
    /// The flex link for the current row: offered and the row has a flex
    /// surcharge or discount.
    bool flexShown(const QString &installType, const OrderItem *row) const;
    /// An order made from a kit ("KIT" origin).
    bool madeFromKit() const;
    /// The kit choice is due: a pre-order without a kit yet, or the kit to
    /// be put again after a header change.
    bool kitChoiceDue() const;
    /// Whether the product's quantity is the kit's own and may not be
    /// typed over (the order's kit, or the kit chosen on the screen).
    bool quantityFixedByKit(int productId) const;
    /// The kit's description after `prefix`; just the prefix for none.
    QString kitText(const QString &prefix) const;

    /// The current messages of a kind ("3" the marquee, "4" the panel);
    /// none when they cannot be read.
    QStringList messages(const QString &kind) const;
    /// The filter option is offered: the option exists and the store has
    /// no automatic filter.
    bool filterOptionShown() const;
    /// The distinct values of the filter option in the product list,
    /// sorted; none when the option is not shown.
    QStringList filterOptionValues() const;
    /// The suppliers in use (id, name), by name; none when unreadable.
    std::vector<std::pair<int, QString>> suppliers() const;
    /// Whether a product-file layout exists (the product export is offered).
    bool productFileLayoutExists() const;
    /// The flex balance of the other open orders, for the flex dialog.
    double otherOrdersFlexBalance(const QString &number) const;

    static SearchStep searchStep(const QString &text, const QDateTime &lastKeystroke, const QDateTime &now, int delayMs);
    /// The first visible row of the list matching the text, column by
    /// column: the detailed and the short description starting with it
    /// (ignoring case), the reference and the code equal to it, then the
    /// row of `productId` when given. -1 when none.
    static int locate(const ProductList &list, const QString &text, int productId);

private:
    TdmPedido &m_engine;
    QSqlDatabase m_db;
};

} // namespace vesk
