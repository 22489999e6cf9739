#pragma once

#include "controllers/change_notifier.h"

// The catalogue's shared state: product pages per category and the cart.
class ProductProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
