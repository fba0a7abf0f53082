# Bitmaps and codecs: the imaging component stand-in (Qt image I/O) serves
# the BMP, PNG and TIFF containers.
target_link_libraries(kolib_impl PUBLIC qm::platform_imaging)
target_link_libraries(KoLib PRIVATE qm::platform_imaging)
