#pragma once
// Tables indexed from 0 with position 0 meaning "none": a per-track column
// (Table1) and a track x position table (Table2). Reading outside a table
// gives 0 and writing outside it is ignored, so no caller can touch memory
// beyond what AllocateTimingTable gave.
#include <cassert>
#include <cstddef>
#include <vector>

namespace keyloom {

template <typename T>
class Table1 {
public:
    void Resize(int count) { data_.assign(static_cast<size_t>(count), T{}); }
    int size() const { return static_cast<int>(data_.size()); }
    bool Contains(int i) const { return i >= 0 && i < size(); }
    T Get(int i) const { return Contains(i) ? data_[static_cast<size_t>(i)] : T{}; }
    void Set(int i, T v) {
        if (Contains(i)) data_[static_cast<size_t>(i)] = v;
    }
    T& operator[](int i) {
        assert(Contains(i));
        return data_[static_cast<size_t>(i)];
    }
    const T& operator[](int i) const {
        assert(Contains(i));
        return data_[static_cast<size_t>(i)];
    }
    void Fill(T v) { std::fill(data_.begin(), data_.end(), v); }

private:
    std::vector<T> data_;
};

template <typename T>
class Table2 {
public:
    // rows 0..rows-1, columns 0..columns-1, all zero.
    void Resize(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        data_.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), T{});
    }
    // Grows the columns, keeping every entry where it was.
    void GrowColumns(int columns) {
        if (columns <= columns_) return;
        std::vector<T> grown(static_cast<size_t>(rows_) * static_cast<size_t>(columns), T{});
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < columns_; ++c)
                grown[static_cast<size_t>(r) * columns + c] = data_[static_cast<size_t>(r) * columns_ + c];
        data_ = std::move(grown);
        columns_ = columns;
    }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool Contains(int r, int c) const { return r >= 0 && r < rows_ && c >= 0 && c < columns_; }
    T Get(int r, int c) const { return Contains(r, c) ? data_[Index(r, c)] : T{}; }
    void Set(int r, int c, T v) {
        if (Contains(r, c)) data_[Index(r, c)] = v;
    }
    T& operator()(int r, int c) {
        assert(Contains(r, c));
        return data_[Index(r, c)];
    }
    const T& operator()(int r, int c) const {
        assert(Contains(r, c));
        return data_[Index(r, c)];
    }
    void Clear() { std::fill(data_.begin(), data_.end(), T{}); }

private:
    size_t Index(int r, int c) const { return static_cast<size_t>(r) * static_cast<size_t>(columns_) + c; }
    int rows_ = 0;
    int columns_ = 0;
    std::vector<T> data_;
};

}  // namespace keyloom
