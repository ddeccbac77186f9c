#pragma once
// An append-only array stored in fixed chunks: growing never copies what is
// already stored, so a list of a million records needs no doubling spike.
//
// View() shares the chunks with a read-only view that outlives clear(). An
// element written before the view was taken may be read through it on
// another thread as long as nobody writes that element again (appending
// writes only elements beyond it).

#include <cstddef>
#include <memory>
#include <vector>

template <typename T, unsigned ChunkBits>
class TZelkChunkedView {
public:
    static constexpr size_t ChunkSize = size_t{1} << ChunkBits;

    const T& operator[](size_t i) const { return FChunks[i >> ChunkBits][i & (ChunkSize - 1)]; }
    const T* Data(size_t first) const { return &(*this)[first]; }

private:
    template <typename, unsigned>
    friend class TZelkChunkedArray;
    std::vector<std::shared_ptr<const T[]>> FChunks;
};

template <typename T, unsigned ChunkBits = 14>
class TZelkChunkedArray {
public:
    static constexpr size_t ChunkSize = size_t{1} << ChunkBits;

    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }

    T& operator[](size_t i) { return FChunks[i >> ChunkBits][i & (ChunkSize - 1)]; }
    const T& operator[](size_t i) const { return FChunks[i >> ChunkBits][i & (ChunkSize - 1)]; }

    void push_back(const T& value)
    {
        if ((FSize >> ChunkBits) == FChunks.size())
            FChunks.push_back(std::shared_ptr<T[]>(new T[ChunkSize]));
        (*this)[FSize++] = value;
    }

    // Room for count contiguous elements inside one chunk (count <= ChunkSize);
    // skips the rest of the current chunk when they would not fit. Answers the
    // index of the first element.
    size_t AppendContiguous(const T* values, size_t count)
    {
        if (count == 0)
            return FSize;
        const size_t inChunk = FSize & (ChunkSize - 1);
        if (inChunk != 0 && inChunk + count > ChunkSize)
            FSize += ChunkSize - inChunk;
        const size_t first = FSize;
        while (((FSize + count + ChunkSize - 1) >> ChunkBits) > FChunks.size())
            FChunks.push_back(std::shared_ptr<T[]>(new T[ChunkSize]));
        T* target = &(*this)[first];
        for (size_t i = 0; i < count; ++i)
            target[i] = values[i];
        FSize += count;
        return first;
    }

    // Pointer to count contiguous elements stored by AppendContiguous.
    const T* Data(size_t first) const { return &(*this)[first]; }

    void clear()
    {
        FChunks.clear();
        FChunks.shrink_to_fit();
        FSize = 0;
    }

    size_t BytesReserved() const { return FChunks.size() * ChunkSize * sizeof(T); }

    // Cost: one shared pointer per chunk.
    TZelkChunkedView<T, ChunkBits> View() const
    {
        TZelkChunkedView<T, ChunkBits> view;
        view.FChunks.assign(FChunks.begin(), FChunks.end());
        return view;
    }

private:
    std::vector<std::shared_ptr<T[]>> FChunks;
    size_t FSize = 0;
};
