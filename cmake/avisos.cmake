# Avisos como erro só no nosso código; o Qt entra como include de sistema.
function(tavrin_avisos alvo)
    target_compile_options(${alvo} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Uma biblioteca estática por pasta de fontes: todos os .cpp/.h da pasta.
function(tavrin_biblioteca nome pasta)
    file(GLOB _fontes CONFIGURE_DEPENDS ${pasta}/*.cpp ${pasta}/*.h)
    add_library(${nome} STATIC ${_fontes})
    target_include_directories(${nome} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    tavrin_avisos(${nome})
endfunction()
