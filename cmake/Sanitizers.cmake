# -DQUORVIN_SANITIZE=address,undefined (or thread) instruments every target, JUCE included.
if(QUORVIN_SANITIZE)
    set(quorvin_sanitize_flags -fsanitize=${QUORVIN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_compile_options(${quorvin_sanitize_flags})
    add_link_options(${quorvin_sanitize_flags})
endif()
