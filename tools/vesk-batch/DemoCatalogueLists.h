#pragma once

// What the demo catalogue is made of: substances with their strengths and
// forms, and hygiene items with their variants and sizes.

#include <QString>
#include <QStringList>

#include <span>

namespace vesk::demo {

enum class Form { Tablet, Capsule, Drops, Syrup, Suspension, Cream, Ointment, Injection };

/// The packs a form is sold in ("10 CPR", "XPE 100ML").
QStringList packsOf(Form f);
/// Doses in a pack, for the price.
int dosesIn(const QString &pack);

struct Substance {
    const char *name;
    const char *strengths; // separated by "|"
    Form form;
    double pricePerDose;
    const char *sign;  // MED, ATB, or a controlled class
    const char *fiscalClass;
    bool popular;      // part of the popular-pharmacy programme
};

struct HygieneItem {
    const char *name;
    const char *variants; // separated by "|"
    const char *sizes;
    const char *fiscalClass;
    double price;
    double ipi;
};

std::span<const Substance> substances();
std::span<const HygieneItem> hygieneItems();

} // namespace vesk::demo
