#pragma once

#include <initializer_list>
#include <QList>

// A set of enumeration values stored as bits, bit n standing for the element with value n
// (the layout the access texts write as bit numbers).
template <typename Enum, typename Storage>
class EnumSet
{
public:
    static constexpr int Capacity = int(sizeof(Storage) * 8);

    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<Enum> values)
    {
        for (Enum v : values)
            m_bits = Storage(m_bits | bit(int(v)));
    }
    static constexpr EnumSet FromBits(Storage bits)
    {
        EnumSet s;
        s.m_bits = bits;
        return s;
    }
    // Every element from 0 to count - 1.
    static constexpr EnumSet FirstN(int count)
    {
        EnumSet s;
        for (int i = 0; i < count; ++i)
            s.m_bits = Storage(s.m_bits | bit(i));
        return s;
    }

    constexpr bool Has(Enum v) const { return HasBit(int(v)); }
    constexpr bool HasBit(int n) const { return n >= 0 && n < Capacity && (m_bits & bit(n)) != 0; }
    // True when every element of other is in this set.
    constexpr bool Contains(EnumSet other) const { return (m_bits & other.m_bits) == other.m_bits; }
    void Include(Enum v) { IncludeBit(int(v)); }
    void Exclude(Enum v)
    {
        if (int(v) >= 0 && int(v) < Capacity)
            m_bits = Storage(m_bits & ~bit(int(v)));
    }
    void IncludeBit(int n)
    {
        if (n >= 0 && n < Capacity)
            m_bits = Storage(m_bits | bit(n));
    }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    constexpr Storage Bits() const { return m_bits; }
    // Bit numbers in ascending order.
    QList<int> BitNumbers() const
    {
        QList<int> list;
        for (int i = 0; i < Capacity; ++i) {
            if (HasBit(i))
                list.append(i);
        }
        return list;
    }

    constexpr bool operator==(EnumSet other) const { return m_bits == other.m_bits; }
    constexpr bool operator!=(EnumSet other) const { return m_bits != other.m_bits; }

private:
    static constexpr Storage bit(int n) { return Storage(Storage(1) << n); }

    Storage m_bits = 0;
};
