/*
 * Derives the QPageLayout and content widths from a ReportLayout, lists every name its memos and
 * lines answer to, and keeps by-name overrides for text, field and visibility. ReportAssignments
 * holds one Entry per name in a map; Assigned copies a layout and runs every memo and line through
 * ApplyTo. UnknownNames compares the map against Names(), so a name that the layout lacks can be
 * reported.
 */
#include "reports/report_layout.h"

#include <QPageSize>
#include <algorithm>

namespace cabdesk {

QPageLayout ReportLayout::PageLayout() const {
  const double w = paper_mm.width(), h = paper_mm.height();
  // QPageSize takes the paper upright; the orientation turns it.
  const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, document_name,
                       QPageSize::ExactMatch);
  // The zero minimum margins let any non-negative margins_mm pass unchanged.
  return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, margins_mm,
                     QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
}

double ReportLayout::ColumnsWidthMm() const {
  double w = 0;
  for (const ReportColumn& c : columns) w += c.width_mm;
  return w;
}

// The order is header memos, then each column's title, value and total, then total memos and
// lines. Empty names are skipped and duplicates are kept.
std::vector<QString> ReportLayout::Names() const {
  std::vector<QString> names;
  auto add = [&names](const QString& n) {
    if (!n.isEmpty()) names.push_back(n);
  };
  for (const ReportMemo& m : header_memos) add(m.name);
  for (const ReportColumn& c : columns) {
    add(c.title.name);
    add(c.value.name);
    if (c.total) add(c.total->name);
  }
  for (const ReportMemo& m : total_memos) add(m.name);
  for (const ReportLine& l : lines) add(l.name);
  return names;
}

// operator[] creates the entry on first use, and clearing the field keeps at most one of text and
// field set for a name.
ReportAssignments& ReportAssignments::SetText(const QString& name, const QString& text) {
  Entry& e = entries_[name];
  e.text = text;
  e.field.reset();
  return *this;
}

ReportAssignments& ReportAssignments::SetField(const QString& name, const QString& field) {
  Entry& e = entries_[name];
  e.field = field;
  e.text.reset();
  return *this;
}

ReportAssignments& ReportAssignments::SetVisible(const QString& name, bool visible) {
  entries_[name].visible = visible;
  return *this;
}

// Because SetText and SetField each reset the other, only one of the two branches below can run.
// Visibility changes only when it was assigned.
void ReportAssignments::ApplyTo(ReportMemo& memo) const {
  if (memo.name.isEmpty()) return;
  auto it = entries_.find(memo.name);
  if (it == entries_.end()) return;
  const Entry& e = it->second;
  if (e.text) {
    // A text replaces whatever the memo printed before and is printed literally.
    memo.kind = MemoKind::kText;
    memo.text = *e.text;
  }
  if (e.field) {
    memo.kind = MemoKind::kField;
    memo.field = *e.field;
  }
  if (e.visible) memo.visible = *e.visible;
}

// A line takes only visibility, so a text or field assigned under a line's name has no effect on
// it.
void ReportAssignments::ApplyTo(ReportLine& line) const {
  if (line.name.isEmpty()) return;
  auto it = entries_.find(line.name);
  if (it != entries_.end() && it->second.visible) line.visible = *it->second.visible;
}

// The names come out in the map's sorted key order, not in assignment order.
std::vector<QString> ReportAssignments::UnknownNames(const ReportLayout& layout) const {
  const std::vector<QString> known = layout.Names();
  std::vector<QString> unknown;
  for (const auto& [name, entry] : entries_) {
    if (std::find(known.begin(), known.end(), name) == known.end()) unknown.push_back(name);
  }
  return unknown;
}

// The renderer gets a modified copy, so the same layout can be reused with other assignments.
ReportLayout Assigned(const ReportLayout& layout, const ReportAssignments& assignments) {
  ReportLayout out = layout;
  for (ReportMemo& m : out.header_memos) assignments.ApplyTo(m);
  for (ReportColumn& c : out.columns) {
    assignments.ApplyTo(c.title);
    assignments.ApplyTo(c.value);
    if (c.total) assignments.ApplyTo(*c.total);
  }
  for (ReportMemo& m : out.total_memos) assignments.ApplyTo(m);
  for (ReportLine& l : out.lines) assignments.ApplyTo(l);
  return out;
}

}  // namespace cabdesk
