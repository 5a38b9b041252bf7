// Fuzz entry: the bytes are a media file handed to the engine as a memory stream.
#include "platform/vidloom/vidloom.h"

#include <cstdint>
#include <cstdlib>

// The bytes are opened once as a stream, which an info object reads first and a frame reader
// second. The stream is therefore released last, and the live handle count is taken only after
// that.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = vlEngineInit(0) == 1;
    (void)ready;
    vl_handle stream = vlStreamOpenMemory(data, int64_t(size), 0);
    if (!stream)
        return 0;
    vl_handle info = vlInfoCreate(-1);
    if (vlInfoOpenStream(info, stream)) {
        vlInfoDuration(info);
        vlInfoAspectX(info);
        vlInfoFrameRateNum(info);
        vlInfoVideoCodecName(info);
        vlInfoAudioBitRate(info);
        vlInfoMetadata(info, "major_brand");
        if (vl_handle cover = vlInfoCover(info))
            vlCoverSize(cover);
        // The chapter count comes from the input, so at most 8 titles are read.
        for (int i = 0; i < vlInfoChapterCount(info) && i < 8; ++i)
            vlInfoChapterTitle(info, i);
        // A frame from the middle of the media is asked for at 32 by 24.
        if (vl_handle pic = vlInfoStillPicture(info, vlInfoDuration(info) / 2, 1, 32, 24, 32)) {
            // Touch every pixel: a wrong size would read outside the picture.
            const auto *p = static_cast<const uint8_t *>(vlPictureData(pic));
            unsigned sum = 0;
            for (int i = 0; i < vlPictureSize(pic); ++i)
                sum += p[i];
            // Four bytes per pixel are expected, so a 32 by 24 picture must report 3072 bytes.
            // Comparing the sum makes its value matter, which keeps the reading loop from being
            // optimised away.
            if (vlPictureSize(pic) != vlPictureWidth(pic) * vlPictureHeight(pic) * 4 || sum == ~0u)
                std::abort();
            vlInfoReleasePicture(info, pic);
        }
        vl_handle entry = vlInfoNextEntry(info, nullptr);
        for (int i = 0; entry && i < 200; ++i) {
            // The next entry is fetched while the current one is still held, because the call
            // needs it as its starting point.
            vl_handle next = vlInfoNextEntry(info, entry);
            vlEntryRelease(entry);
            entry = next;
        }
        // After the cap of 200 steps this is the 201st entry, still held; if the list ended
        // earlier it is null.
        vlEntryRelease(entry);
    }
    vlInfoRelease(info);

    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    vlPlayerSetAudioOption(reader, 1, VL_SAMPLE_FLOAT);
    if (vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 1)) {
        for (int i = 0; i < 8; ++i) {
            vl_handle frame = vlPlayerReadFrame(reader);
            if (!frame)
                break;
            if (vl_handle block = vlFrameAnalyse(frame, 1, 1, 100, 0, 256))
                vlFrameReleaseBlock(frame, block);
            vlFrameIsLoud(frame, 0.001);
            vlFrameRelease(frame);
        }
    }
    vlPlayerRelease(reader);
    vlStreamRelease(stream);
    if (vlEngineLiveHandles(0) != 0)
        std::abort(); // every handle made here was released
    return 0;
}
