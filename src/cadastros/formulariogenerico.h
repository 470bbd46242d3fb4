#pragma once
#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

#include "cadastros/campoform.h"
#include "cadastros/segredosdoformulario.h"
#include "nucleo/tema.h"

class QFormLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zarn {

class ClienteApi;

// O diálogo de edição de um registro, montado a partir de uma lista de
// CampoForm (uma linha por campo, na ordem da lista). Nunca fala com o
// servidor: quem abre liga `confirmado`, grava, e então
//   - falhou: chama mostrarErro(mensagem) — o formulário devolve o "Salvar";
//   - deu certo: chama accept().
// Até uma das duas o formulário fica "salvando": botão desabilitado com
// "Salvando…". Cancelar (reject) fecha a qualquer momento. Uso típico:
//
//     auto* f = new FormularioGenerico(tr("Novo usuário"), campos, tema, this);
//     connect(f, &FormularioGenerico::confirmado, this, [=](const QJsonObject& v) {
//         api->enviarApp("/x_salvar.php", v, [f](const QJsonObject&) { f->accept(); },
//                        tr("gravar o x"), f, [f](const QString& m) { f->mostrarErro(m); });
//     });
//     f->exec();
//     f->deleteLater();
//
// Valores (valores()): Texto aparado (salvo semAparar), Senha idem mas fora
// quando em branco, Longo sempre aparado, Inteiro como número ou "" quando
// não informado, Escolha o valor da opção, Booleano true/false, Cor e
// Paleta "#rrggbb", Escala número.
//
// Segredos: definirBotaoVer põe "Mostrar" ao lado da linha; o clique chama a
// busca de quem abriu, que responde com revelarValor, ou, quando nada está
// guardado ou a busca falhou, com mostrarErroDaRevelacao — NUNCA mostrarErro,
// que devolveria o "Salvar" no meio de uma gravação. Para credenciais do
// servidor, definirBotaoVerCredencial já faz tudo isso. Ofereça o botão só a
// quem a tela permite ver o segredo. Ao salvar, o que estava revelado volta a
// ficar oculto.
//
// Chaves: toda operação com chave age no primeiro campo com essa chave; uma
// chave que não existe é ignorada (editorDe devolve nulo).
class FormularioGenerico : public QDialog {
    Q_OBJECT
public:
    using EstadoRevelacao = SegredosDoFormulario::EstadoRevelacao;

    FormularioGenerico(const QString& titulo, const QList<CampoForm>& campos, const Tema& tema,
                       QWidget* parent = nullptr);

    // O valor de cada campo agora; sem efeito colateral.
    QJsonObject valores() const;
    // Erro da gravação: mostra na linha de erro e devolve o botão de confirmar.
    void mostrarErro(const QString& texto);
    // Erro de uma busca de segredo: mostra na linha de erro sem mexer no botão.
    void mostrarErroDaRevelacao(const QString& texto);
    void definirSomenteLeitura(bool somenteLeitura);
    void definirTextoConfirmar(const QString& texto, const QString& textoSalvando);
    void definirSubtitulo(const QString& texto);
    void definirRodape(const QString& texto);
    void definirRotulo(const QString& chave, const QString& texto);
    // Cresce a rolagem até caber todas as linhas, até a altura máxima.
    void caberSemRolagem();
    // Checagem extra de quem abriu: texto de erro, ou vazio quando vale.
    void definirChecagemExtra(std::function<QString(const QJsonObject&)> checagem);
    // Escala e Paleta: o contêiner; Cor: o botão; os demais: o próprio editor.
    QWidget* editorDe(const QString& chave) const;
    void definirLinhaVisivel(const QString& chave, bool visivel);
    void definirDica(const QString& chave, const QString& texto);

    // Linhas de link e campos secretos.
    void acrescentarLink(const QString& texto, const QString& textoLink, const QString& dica,
                         std::function<void()> acao);
    void definirBotaoVer(const QString& chave, std::function<void()> buscar);
    void revelarValor(const QString& chave, const QString& valor);
    // "Mostrar" que pede o valor a ClienteApi::buscarCredencial(contexto, codigo),
    // com este formulário como dono (resposta depois de fechado não roda).
    void definirBotaoVerCredencial(const QString& chave, ClienteApi* api, const QString& contexto, int codigo);

    bool salvando() const { return m_salvando; }

signals:
    void campoMudou(QString chave);
    void confirmado(QJsonObject valores);

private slots:
    void aoConfirmar();

private:
    void montar(const QString& titulo);
    void montarLinha(int i, QString& ultimaSecao);
    void montarAjuda(int i);
    struct FalhaLocal {
        int indice;     // campo que falhou
        QString texto;  // a mensagem dele
    };
    QList<FalhaLocal> falhasLocais() const;
    // Índice do campo cujo rótulo o texto cita primeiro; -1 quando nenhum.
    int campoNomeadoEm(const QString& texto) const;
    // Foco no editor do campo (quando visível), rolado até aparecer.
    void focarCampo(int i);
    int alturaMaximaDaRolagem() const;
    int indiceDe(const QString& chave) const;
    // O widget que ocupa o campo da linha: o editor, ou a caixa do segredo.
    QWidget* widgetDaLinha(int i) const;
    int filaDe(int i) const;
    QString textoDoRotulo(const CampoForm& c) const;
    void mostrarNaLinhaDeErro(const QString& texto, const QString& estilo);

    Tema m_tema;
    QList<CampoForm> m_campos;
    QList<QWidget*> m_editores;   // alinhado com m_campos; nulo para tipo desconhecido
    QList<QLabel*> m_ajudas;      // alinhado com m_campos; nulo para Texto e Senha
    QFormLayout* m_formulario = nullptr;
    QScrollArea* m_rolagem = nullptr;
    QLabel* m_rotuloSubtitulo = nullptr;
    QLabel* m_rotuloRodape = nullptr;
    QLabel* m_rotuloErro = nullptr;
    QPushButton* m_botaoCancelar = nullptr;
    QPushButton* m_botaoConfirmar = nullptr;
    QVBoxLayout* m_areaLinks = nullptr;
    QString m_textoConfirmar;
    QString m_textoSalvando;
    bool m_somenteLeitura = false;
    bool m_salvando = false;
    std::function<QString(const QJsonObject&)> m_checagemExtra;
    SegredosDoFormulario m_segredos;
};

}
