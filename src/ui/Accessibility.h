// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QLabel;

// What screen readers are told about controls whose visible label lies beside
// them rather than on them.
namespace Accessibility {

// A caption as it is read out: without the & that marks its access key (&& is
// a literal &) and without a closing colon. "&Phone number:" is "Phone number".
QString SpokenCaption(const QString &strCaption);

// Names the label's buddy after the label, as a text box is known by the label
// in front of it. An editable combo box's own text box gets the name as well,
// since that is where a screen reader lands to type.
void NameBuddyAfterLabel(const QLabel *lbl);

} // namespace Accessibility
