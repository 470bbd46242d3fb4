# Quem aparece no "Sobre" quando o servidor não diz: valores da compilação.
set(TAVRIN_SOBRE_DESENVOLVEDOR "Equipe Velmora" CACHE STRING "Desenvolvedor mostrado no Sobre")
set(TAVRIN_SOBRE_EMPRESA "Velmora Tecnologia" CACHE STRING "Empresa mostrada no Sobre e nos direitos")
set(TAVRIN_SOBRE_EMAIL "contato@velmora.com.br" CACHE STRING "E-mail mostrado no Sobre")
string(TIMESTAMP _ano_compilacao "%Y")
set(TAVRIN_SOBRE_ANO "${_ano_compilacao}" CACHE STRING "Ano da frase de direitos do Sobre")
target_compile_definitions(tavrin_janela PRIVATE
    "TAVRIN_SOBRE_DESENVOLVEDOR=\"${TAVRIN_SOBRE_DESENVOLVEDOR}\""
    "TAVRIN_SOBRE_EMPRESA=\"${TAVRIN_SOBRE_EMPRESA}\""
    "TAVRIN_SOBRE_EMAIL=\"${TAVRIN_SOBRE_EMAIL}\""
    "TAVRIN_SOBRE_ANO=\"${TAVRIN_SOBRE_ANO}\"")
