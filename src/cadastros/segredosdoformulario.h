#pragma once
#include <QHash>
#include <QLineEdit>
#include <QString>

#include <functional>

class QFormLayout;
class QPushButton;
class QWidget;

namespace zarn {

// Os campos secretos de um formulário: o botão "Mostrar"/"Ocultar" ao lado
// da linha, a função de quem abriu o formulário que busca o valor guardado,
// e o estado de cada segredo revelado (para voltar ao que era ao ocultar).
// Por chave: sem estado = oculto. Só a interface gráfica mexe aqui.
class SegredosDoFormulario {
public:
    struct EstadoRevelacao {
        bool revelado = false;
        QString textoAnterior;                       // o texto antes de revelar
        QLineEdit::EchoMode modoAnterior = QLineEdit::Normal;
    };

    // Tira a linha do layout e a põe numa caixa com o botão "Mostrar", que
    // vira o campo da mesma linha do layout; o clique alterna (ocultar ou
    // chamar buscar). Uma chave que já tem botão só troca a função.
    // Devolve a caixa nova, ou nulo quando nada foi montado.
    QWidget* definirBotaoVer(const QString& chave, QLineEdit* linha, QFormLayout* formulario, QWidget* dono,
                             std::function<void()> buscar);
    // Mostra o valor às claras; sem botão para a chave, nada.
    void revelar(const QString& chave, const QString& valor);
    // O clique: oculta o que está revelado, ou pede o valor.
    void alternar(const QString& chave);
    // Volta a ocultar um segredo revelado: se o texto ainda é o revelado,
    // volta o texto de antes; uma edição do usuário fica.
    void ocultar(const QString& chave);
    void ocultarTodos();

    bool revelado(const QString& chave) const { return m_estados.value(chave).revelado; }
    bool temBotao(const QString& chave) const { return m_botoesVer.contains(chave); }
    QPushButton* botao(const QString& chave) const { return m_botoesVer.value(chave); }
    QWidget* caixa(const QString& chave) const { return m_caixas.value(chave); }

private:
    QHash<QString, QPushButton*> m_botoesVer;
    QHash<QString, QWidget*> m_caixas;
    QHash<QString, QLineEdit*> m_linhas;
    QHash<QString, std::function<void()>> m_buscas;
    QHash<QString, EstadoRevelacao> m_estados;
    QHash<QString, QString> m_revelados; // o último valor mostrado por revelar
};

}
