#pragma once
// Icons of symbolic links: the icon of what the link points to, with the
// link emblem (a small arrow) in its lower left corner, as file managers
// show links. The theme's "emblem-symbolic-link" is used where the theme has
// one; otherwise the arrow is drawn. Works at every size the views ask for.

#include <QIcon>

QIcon ZelkLinkedIcon(const QIcon& Base);
