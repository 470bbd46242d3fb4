#pragma once
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

namespace zarn {

// O tipo de editor de um campo. Os números são fixos: listas de campos que
// vêm do servidor ou de telas antigas dependem deles. Um valor fora de 0..8
// (static_cast) vira uma linha sem editor, que não entra nos valores.
enum class TipoCampo : qint32 {
    Texto = 0,    // linha de texto -> string
    Longo = 1,    // texto de várias linhas -> string (sempre aparado)
    Inteiro = 2,  // caixa numérica -> inteiro, ou "" quando não informado
    Escolha = 3,  // lista suspensa -> string (o valor da opção)
    Booleano = 4, // caixa de marcar com o rótulo -> true/false
    Cor = 5,      // botão que abre o seletor de cor -> "#rrggbb"
    Senha = 6,    // linha com eco de senha -> string; em branco fica fora
    Escala = 7,   // barra horizontal com o valor ao lado -> inteiro
    Paleta = 8,   // grade de amostras de cor -> string (a cor escolhida)
};

// A descrição de um campo do FormularioGenerico: tipo de valor simples,
// membros públicos. Quem monta um formulário faz a lista com os construtores
// estáticos e depois ajusta os membros que nenhum construtor mexe (valor,
// secao, ajuda, textoNenhum, semAparar, semAsterisco, maiusculo) ou troca os
// que já vieram (os limites de uma Escala, por exemplo).
//
//     QList<CampoForm> campos{CampoForm::texto("nome", tr("Nome"), true, 80),
//                             CampoForm::senha("senha", tr("Senha"), {})};
//     campos[0].valor = registro.value("nome");
//
// Os pares de `opcoes` são (texto mostrado, valor devolvido), a mesma ordem
// das listas de Catalogos: uma lista do catálogo entra direto.
struct CampoForm {
    using Opcoes = QList<std::pair<QString, QString>>;
    static constexpr int MAXIMO_PADRAO = 65535;

    QString chave;               // chave JSON do valor e das operações do formulário
    QString rotulo;              // rótulo (o texto da própria caixa num Booleano)
    TipoCampo tipo = TipoCampo::Texto;
    bool obrigatorio = false;    // " *" no rótulo e conferido ao salvar
    int tamanhoMaximo = 0;       // em caracteres; 0 ou menos = sem limite
    int minimo = 0;              // Inteiro e Escala
    int maximo = MAXIMO_PADRAO;  // Inteiro e Escala
    bool anulavel = false;       // Inteiro que pode ficar sem valor (minimo - 1)
    bool semAparar = false;      // Texto/Senha devolvidos como digitados
    bool semAsterisco = false;   // obrigatório sem o " *"
    bool maiusculo = false;      // Texto/Senha em caixa alta
    QString ajuda;               // Texto/Senha: o texto de fundo; os demais: a linha de ajuda
    QString secao;               // título da seção que começa neste campo
    QString textoNenhum;         // a opção vazia de uma Escolha
    Opcoes opcoes;               // Escolha: as opções; Paleta: as cores
    QJsonValue valor;            // valor inicial (Null por padrão)

    static CampoForm texto(const QString& chave, const QString& rotulo, bool obrigatorio, int tamanhoMaximo);
    static CampoForm longo(const QString& chave, const QString& rotulo, int tamanhoMaximo);
    static CampoForm inteiro(const QString& chave, const QString& rotulo, bool obrigatorio, int minimo,
                             int maximo);
    static CampoForm escolha(const QString& chave, const QString& rotulo, const Opcoes& opcoes,
                             bool obrigatorio);
    static CampoForm booleano(const QString& chave, const QString& rotulo);
    static CampoForm cor(const QString& chave, const QString& rotulo);
    static CampoForm senha(const QString& chave, const QString& rotulo, const QString& textoDeFundo);
    // Inteiro não obrigatório que aceita "não informado": devolve "" nesse caso.
    static CampoForm inteiroOpcional(const QString& chave, const QString& rotulo, int minimo, int maximo);
    // Sempre de 0 a 100; outra faixa se ajusta depois em minimo e maximo.
    static CampoForm escala(const QString& chave, const QString& rotulo);
    // Uma opção (cor, cor) por cor, na ordem dada.
    static CampoForm paleta(const QString& chave, const QString& rotulo, const QList<QString>& cores);
};

}
