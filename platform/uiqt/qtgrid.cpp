// The grid control's peer: a table view over a model that reads the grid's
// cells only when the view asks (so only for the rows it shows), told of
// every change by the grid's listener. The user's edits and moves go back to
// the grid as its own user calls (EndEditItem, TakeSelectionFromUser).

#include "platform/ui/grid.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtkinds_p.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace uiqt {
namespace {

COleDateTime DateOf(const QDate& date)
{
    return COleDateTime(date.year(), date.month(), date.day(), 0, 0, 0);
}

QDate QDateOf(const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid || date.GetYear() < 0)
        return {};
    return QDate(date.GetYear(), date.GetMonth(), date.GetDay());
}

class CGridModel : public QAbstractTableModel {
public:
    explicit CGridModel(CBCGPGridCtrl& grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid)
    {
        m_nRows = grid.GetRowCount();
        m_nColumns = grid.GetColumnCount();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_nRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_nColumns; }

    CBCGPGridItem* ItemOf(const QModelIndex& index) const
    {
        return index.isValid() ? m_grid.GetItem(index.row(), index.column()) : nullptr;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const CBCGPGridItem* item = ItemOf(index);
        if (!item)
            return {};
        const CBCGPGridItem::Kind kind = item->GetKind();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (kind == CBCGPGridItem::Kind::Check || item->DrawsOwnValue())
                return {};
            if (kind == CBCGPGridItem::Kind::Date) {
                const auto* date = std::get_if<COleDateTime>(&item->GetValue());
                return date ? QVariant(QDateOf(*date)) : QVariant();
            }
            return ToQString(item->FormatItem());
        case Qt::CheckStateRole:
            if (kind != CBCGPGridItem::Kind::Check)
                return {};
            return static_cast<const CBCGPGridCheckItem*>(item)->IsChecked() ? Qt::Checked : Qt::Unchecked;
        case Qt::ForegroundRole:
            if (item->GetTextColor() != kGridDefaultColor)
                return QBrush(ToQColor(item->GetTextColor()));
            return {};
        case Qt::BackgroundRole:
            if (item->GetBackgroundColor() != kGridDefaultColor)
                return QBrush(ToQColor(item->GetBackgroundColor()));
            if (m_grid.IsMarkSortedColumn() && m_grid.GetSortColumn() == index.column())
                return QBrush(QColor(0xF0, 0xF0, 0xF0));
            return {};
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const CBCGPGridItem* item = ItemOf(index);
        if (!item)
            return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_grid.CanEdit(index.row(), index.column())) {
            if (item->GetKind() == CBCGPGridItem::Kind::Check)
                flags |= Qt::ItemIsUserCheckable;
            else
                flags |= Qt::ItemIsEditable;
        }
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const CBCGPGridItem* item = ItemOf(index);
        if (!item)
            return false;
        CBCGPGridValue taken;
        if (role == Qt::CheckStateRole && item->GetKind() == CBCGPGridItem::Kind::Check)
            taken = value.toInt() == Qt::Checked;
        else if (role == Qt::EditRole && item->GetKind() == CBCGPGridItem::Kind::Date)
            taken = DateOf(value.toDate());
        else if (role == Qt::EditRole && item->GetKind() == CBCGPGridItem::Kind::Plain)
            taken = FromQString(value.toString());
        else
            return false;
        return m_grid.EndEditItem(index.row(), index.column(), taken) != FALSE;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return ToQString(m_grid.GetColumnName(section));
        return {};
    }

    void Reset()
    {
        beginResetModel();
        m_nRows = m_grid.GetRowCount();
        m_nColumns = m_grid.GetColumnCount();
        endResetModel();
    }
    void Inserted(int first, int count)
    {
        if (count <= 0 || m_nColumns != m_grid.GetColumnCount() || m_nRows + count != m_grid.GetRowCount()) {
            Reset();
            return;
        }
        beginInsertRows({}, first, first + count - 1);
        m_nRows += count;
        endInsertRows();
    }
    void CellChanged(int row, int column)
    {
        if (row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns)
            return;
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at);
    }
    void HeaderChanged()
    {
        if (m_nColumns > 0)
            emit headerDataChanged(Qt::Horizontal, 0, m_nColumns - 1);
    }

private:
    CBCGPGridCtrl& m_grid;
    int m_nRows = 0;
    int m_nColumns = 0;
};

// Cells of kinds that draw themselves, a list of options and dates get
// editors of their own; the rest are Qt's.
class CGridDelegate : public QStyledItemDelegate {
public:
    CGridDelegate(CGridModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CBCGPGridItem* item = m_model.ItemOf(index);
        if (!item || !item->DrawsOwnValue()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background(option);
        initStyleOption(&background, index);
        QStyledItemDelegate::paint(painter, background, index);
        const QRect r = option.rect;
        HDC dc = gdi::CreatePainterDC(painter, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        if (!dc)
            return;
        CDC cdc;
        cdc.Attach(dc);
        item->OnDrawValue(&cdc, CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
        cdc.Detach();
        DeleteDC(dc);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CBCGPGridItem* item = m_model.ItemOf(index);
        if (item && item->GetKind() == CBCGPGridItem::Kind::Plain && item->GetOptionCount() > 0) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
            for (const std::string& text : item->GetOptions())
                combo->addItem(ToQString(text));
            return combo;
        }
        if (item && item->GetKind() == CBCGPGridItem::Kind::Date) {
            auto* edit = new QDateEdit(parent);
            edit->setCalendarPopup(true);
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setEditText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    CGridModel& m_model;
};

class CGridPeer : public CQtPeer {
public:
    CGridPeer(CBCGPGridCtrl& grid, QTableView* view) : CQtPeer(grid, view, false), m_pView(view), m_grid(grid)
    {
        m_pModel = new CGridModel(grid, view);
        view->setModel(m_pModel);
        view->setItemDelegate(new CGridDelegate(*m_pModel, view));
        view->setSelectionBehavior(QAbstractItemView::SelectItems);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->horizontalHeader()->setSectionsClickable(true);
        view->horizontalHeader()->setHighlightSections(false);
        view->setWordWrap(false);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view, &QWidget::customContextMenuRequested, view, [this](const QPoint& at) {
            if (!m_pView)
                return;
            const QPoint screen = m_pView->viewport()->mapToGlobal(at);
            Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetHandle()), MakePointParam(screen.x(), screen.y()));
        });
        // A title click sorts where the header may sort, else it selects
        // the column (the table view would select it on the press).
        QObject::disconnect(view->horizontalHeader(), &QHeaderView::sectionPressed, view, nullptr);
        QObject::disconnect(view->horizontalHeader(), &QHeaderView::sectionEntered, view, nullptr);
        QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, view, [this](int column) {
            if (!GetWindow())
                return;
            if (m_grid.GetHeaderFlags() & BCGP_GRID_HEADER_SORT)
                m_grid.ToggleSortColumn(column);
            else if (m_pView)
                m_pView->selectColumn(column);
        });
        QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, view,
                         [this](int column, int, int size) {
                             if (!m_bShowing && GetWindow())
                                 m_grid.SetColumnWidth(column, size);
                         });
        ConnectSelection();
        grid.SetChangeListener([this](CBCGPGridCtrl::Change change, int first, int second) { OnGridChanged(change, first, second); });
        m_bShowing = true;
        ShowHeader();
        ShowSelection();
        m_bShowing = false;
    }
    // The grid drops its window before it goes, so it is whole here.
    ~CGridPeer() override { m_grid.SetChangeListener(nullptr); }

protected:
    // The edit commands' keys go to the window layer's one door (the grid
    // window takes them); Qt's own copy would pass the program's clipboard by.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_pView.data() && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
                key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Delete)) {
                DeliverKey(GetHandle(), *key);
                return true;
            }
        }
        return CQtPeer::eventFilter(watched, event);
    }

private:
    void ConnectSelection()
    {
        QItemSelectionModel* selection = m_pView->selectionModel();
        auto taken = [this] { TakeSelection(); };
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, m_pView, taken);
        QObject::connect(selection, &QItemSelectionModel::currentChanged, m_pView, taken);
    }
    void TakeSelection()
    {
        if (m_bShowing || !m_pView || !GetWindow())
            return;
        std::vector<CBCGPGridRange> ranges;
        for (const QItemSelectionRange& range : m_pView->selectionModel()->selection())
            ranges.emplace_back(range.left(), range.top(), range.right(), range.bottom());
        const QModelIndex current = m_pView->selectionModel()->currentIndex();
        m_grid.TakeSelectionFromUser(ranges, current.isValid() ? CBCGPGridItemID(current.row(), current.column())
                                                               : CBCGPGridItemID());
    }
    void OnGridChanged(CBCGPGridCtrl::Change change, int first, int second)
    {
        if (!m_pView)
            return;
        m_bShowing = true;
        switch (change) {
        case CBCGPGridCtrl::Change::Reset:
            m_pModel->Reset();
            ShowHeader();
            ShowSelection();
            break;
        case CBCGPGridCtrl::Change::RowsInserted:
            m_pModel->Inserted(first, second);
            ShowSelection();
            break;
        case CBCGPGridCtrl::Change::Cell: m_pModel->CellChanged(first, second); break;
        case CBCGPGridCtrl::Change::Selection: ShowSelection(); break;
        case CBCGPGridCtrl::Change::Header:
            ShowHeader();
            m_pModel->HeaderChanged();
            break;
        }
        m_bShowing = false;
    }
    void ShowHeader()
    {
        QHeaderView* header = m_pView->horizontalHeader();
        header->setVisible(m_grid.IsHeaderEnabled() != FALSE);
        const bool sorted = m_grid.IsSortingMode() != FALSE;
        header->setSortIndicatorShown(sorted);
        if (sorted)
            header->setSortIndicator(m_grid.GetSortColumn(), m_grid.IsSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
        for (int column = 0; column < m_grid.GetColumnCount(); ++column)
            if (header->sectionSize(column) != m_grid.GetColumnWidth(column))
                m_pView->setColumnWidth(column, m_grid.GetColumnWidth(column));
        QAbstractItemView::EditTriggers triggers =
            QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
        triggers |= m_grid.IsEditFirstClick() ? QAbstractItemView::CurrentChanged : QAbstractItemView::SelectedClicked;
        m_pView->setEditTriggers(triggers);
    }
    void ShowSelection()
    {
        QItemSelectionModel* model = m_pView->selectionModel();
        QItemSelection selection;
        for (const CBCGPGridRange& range : m_grid.GetSelection())
            selection.select(m_pModel->index(range.m_nTopRow, range.m_nLeftCol),
                             m_pModel->index(range.m_nBottomRow, range.m_nRightCol));
        const CBCGPGridItemID current = m_grid.GetCurSelItemID();
        const QModelIndex at = current.IsNull() ? QModelIndex() : m_pModel->index(current.m_nRow, current.m_nColumn);
        if (model->currentIndex() != at)
            model->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        if (model->selection() != selection)
            model->select(selection, QItemSelectionModel::ClearAndSelect);
        if (at.isValid())
            m_pView->scrollTo(at);
    }

    QPointer<QTableView> m_pView;
    CBCGPGridCtrl& m_grid;
    CGridModel* m_pModel = nullptr;
};

}  // namespace

std::unique_ptr<CQtPeer> MakeGridPeer(CBCGPGridCtrl& grid, QWidget* parent)
{
    return std::make_unique<CGridPeer>(grid, new QTableView(parent));
}

}  // namespace uiqt
